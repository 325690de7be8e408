// Placeholder until the passes land.
#include "postprocess/postprocess.h"

namespace PostProcess {
bool Init() { return true; }
void Blur(std::string, int, float, float, float) {}
void RadialBlur(std::string, int, float, float, float, float, float, float) {}
void Combine(std::string, std::string, float) {}
}  // namespace PostProcess
