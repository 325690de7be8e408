#include "scenes/tree/lsystem.h"

void WalkBranch(const std::string rules[3], int rule, int depth, Turtle* turtle) {
  if (depth > kTreeMaxDepth) return;
  // the scale is not saved: it carries on into the rest of the string that asked for this rule
  turtle->Scale(0.8f);
  for (char symbol : rules[rule - 1]) {
    switch (symbol) {
      case 'F': turtle->Segment(); break;
      case '+': turtle->Turn(1.0f, 0.0f, 1.0f); break;
      case '-': turtle->Turn(1.0f, 0.0f, -1.0f); break;
      case '[': turtle->Push(); break;
      case ']': turtle->Pop(); break;
      case '1':
      case '2':
      case '3':
        for (int next = symbol - '0'; next <= 3; ++next) {
          depth += 1;
          WalkBranch(rules, next, depth, turtle);
        }
        break;
      default: break;
    }
  }
}
