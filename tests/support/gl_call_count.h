// The GL tests' call counter: while it counts, the GL calls that make objects (glGen*, glCreate*)
// or ask the GL and wait for its answer (framebuffer status, uniform and attribute locations,
// glGetError, glGet*v) are counted by name and still go to the driver. GLEW's entry points are
// counted through their function pointers, the GL 1.1 ones by functions of the same name in the
// test program that pass the call on. It does NOT count any other call.
#pragma once

#include <map>
#include <string>

namespace glcount {

void Start();  // from zero; the GL must be ready (GLEW's pointers loaded)
// Stops counting: each counted entry point called since Start, with its count.
std::map<std::string, int> Stop();

}  // namespace glcount
