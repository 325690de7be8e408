// The tree's L-system walk: rules of 'F', '+', '-', '[', ']' and digits, expanded recursively with
// a depth limit. It does NOT draw: a Turtle says what each symbol does, so the renderer and the
// tests take the very same walk.
#pragma once

#include <string>

class Turtle {
 public:
  virtual ~Turtle() {}
  virtual void Scale(float factor) = 0;           // every expansion shrinks what follows it
  virtual void Segment() = 0;                     // 'F': draw, then move 2 along +y
  virtual void Turn(float x, float y, float z) = 0;  // '+' and '-': rotate about this axis
  virtual void Push() = 0;                        // '['
  virtual void Pop() = 0;                         // ']'
};

constexpr int kTreeMaxDepth = 8;  // deeper expansions draw nothing

// Expands rule `rule` (1..3) at `depth`. A digit k expands rule k and every higher rule up to 3,
// each one level deeper than the last, and the depth it reached carries on through the rest of
// the string. Turns are by the caller's angle: the turtle knows it.
void WalkBranch(const std::string rules[3], int rule, int depth, Turtle* turtle);
