#include "support/gl_call_count.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <utility>
#include <vector>

namespace {

bool counting = false;
std::map<std::string, int> counts;
std::vector<std::pair<void**, void*>> replaced;  // GLEW's pointer and what it held

void Note(const char* name) {
  if (counting) ++counts[name];
}

// The driver's own entry point of a GL 1.1 function this program defines again.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// GLEW's pointer `slot` replaced by one that counts, then calls what it held; a pointer the
// driver did not fill is left as it is.
#define COUNT_THROUGH(slot, name)                                                   \
  do {                                                                              \
    static decltype(slot) original = nullptr;                                       \
    original = slot;                                                                \
    if (original) {                                                                 \
      replaced.push_back({reinterpret_cast<void**>(&slot), reinterpret_cast<void*>(original)}); \
      slot = [](auto... arguments) {                                                \
        Note(name);                                                                 \
        return original(arguments...);                                              \
      };                                                                            \
    }                                                                               \
  } while (0)

extern "C" {
// GL 1.1: exported by libGL, not reached through GLEW, so defined here and passed on.
void glGenTextures(GLsizei n, GLuint* textures) {
  static const auto next = Next<void (*)(GLsizei, GLuint*)>("glGenTextures");
  Note("glGenTextures");
  next(n, textures);
}
GLenum glGetError() {
  static const auto next = Next<GLenum (*)()>("glGetError");
  Note("glGetError");
  return next();
}
void glGetIntegerv(GLenum what, GLint* values) {
  static const auto next = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  Note("glGetIntegerv");
  next(what, values);
}
void glGetFloatv(GLenum what, GLfloat* values) {
  static const auto next = Next<void (*)(GLenum, GLfloat*)>("glGetFloatv");
  Note("glGetFloatv");
  next(what, values);
}
void glGetBooleanv(GLenum what, GLboolean* values) {
  static const auto next = Next<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
  Note("glGetBooleanv");
  next(what, values);
}
}

namespace glcount {

void Start() {
  counts.clear();
  if (replaced.empty()) {
    COUNT_THROUGH(__glewCheckFramebufferStatus, "glCheckFramebufferStatus");
    COUNT_THROUGH(__glewGetUniformLocation, "glGetUniformLocation");
    COUNT_THROUGH(__glewGetAttribLocation, "glGetAttribLocation");
    COUNT_THROUGH(__glewGetProgramiv, "glGetProgramiv");
    COUNT_THROUGH(__glewGenFramebuffers, "glGenFramebuffers");
    COUNT_THROUGH(__glewGenRenderbuffers, "glGenRenderbuffers");
    COUNT_THROUGH(__glewGenBuffers, "glGenBuffers");
    COUNT_THROUGH(__glewGenVertexArrays, "glGenVertexArrays");
    COUNT_THROUGH(__glewCreateProgram, "glCreateProgram");
    COUNT_THROUGH(__glewCreateShader, "glCreateShader");
  }
  counting = true;
}

std::map<std::string, int> Stop() {
  counting = false;
  // GLEW's pointers back as they were: a later glewInit or a test of the pointers sees the driver's
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) *it->first = it->second;
  replaced.clear();
  return counts;
}

}  // namespace glcount
