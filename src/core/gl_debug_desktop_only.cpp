#include "core/gl_debug.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/log.h"
#include "core/messages.h"

namespace {

bool enabled = false;
bool started = false;
bool driverMessages = false;  // KHR_debug delivers errors as they happen
const char* watcher = "glGetError";  // how the last Start watched
int messagesSinceCheck = 0;
int logged = 0;
std::set<std::string> seen;  // kind and place of every error logged

std::string scene = "start-up";
std::string target = "window";
std::string program = "fixed pipeline";

const char* ErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    default: return "unknown GL error";
  }
}

// "GL_INVALID_OPERATION in tree, pass FBOFullScreen_3 / dist: <driver's words>", once per kind
// and place: a fault repeated every frame says so once.
void Report(const std::string& kind, const std::string& detail) {
  const std::string place = "in " + scene + ", pass " + target + " / " + program;
  if (!seen.insert(kind + "|" + place).second) return;
  ++logged;
  std::string line = kind + " " + place;
  if (!detail.empty()) line += ": " + detail;
  LogError(Messages::kLogGlError, line.c_str());
}

void GLAPIENTRY OnDriverMessage(GLenum, GLenum type, GLuint id, GLenum, GLsizei length,
                                const GLchar* message, const void*) {
  if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
  ++messagesSinceCheck;
  std::string text = length >= 0 ? std::string(message, size_t(length)) : std::string(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Drivers give one id to every API error ("GL_INVALID_ENUM in glEnable(0x1234)"): the kind is
  // the error's name where the text starts with it
  std::string kind = std::string(type == GL_DEBUG_TYPE_ERROR ? "error" : "undefined behaviour") + " #" +
                     std::to_string(id);
  if (text.rfind("GL_", 0) == 0) {
    kind = text.substr(0, text.find(' '));
    if (text.rfind(kind + " in ", 0) == 0) text.erase(0, kind.size() + 4);
  }
  Report(kind, text);
}

void MoveTo(std::string* field, const char* name, const char* none) {
  if (!enabled) return;
  GlDebug::Check();
  *field = name ? name : none;
}

}  // namespace

namespace GlDebug {

bool RequestedByEnvironment() {
  const char* value = std::getenv("DEMO_GL_DEBUG");
  return value && *value && std::strcmp(value, "0") != 0;
}

void Enable(bool on) { enabled = on; }
bool Enabled() { return enabled; }

void Start() {
  if (!enabled) return;
  started = true;
  logged = 0;
  seen.clear();
  scene = "start-up";
  target = "window";
  program = "fixed pipeline";
  while (glGetError() != GL_NO_ERROR) {
  }
  driverMessages = GLEW_KHR_debug && glDebugMessageCallback && glDebugMessageControl;
  if (driverMessages) {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // on this thread, inside the call at fault
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glDebugMessageCallback(OnDriverMessage, nullptr);
  }
  watcher = driverMessages ? "KHR_debug" : "glGetError";
  messagesSinceCheck = 0;
}

void Stop() {
  if (!started) return;
  Check();
  if (driverMessages) {
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT);
  }
  started = false;
  driverMessages = false;
}

void SetScene(const char* name) { MoveTo(&scene, name, "no scene"); }
void SetTarget(const char* name) { MoveTo(&target, name, "window"); }
void SetProgram(const char* name) { MoveTo(&program, name, "fixed pipeline"); }

void Check() {
  if (!started) return;
  // every error also raises the GL's flag: the driver's message has told it already
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    if (driverMessages && messagesSinceCheck > 0) continue;
    Report(ErrorName(error), driverMessages ? "not in the driver's debug output" : "");
  }
  messagesSinceCheck = 0;
}

int ErrorsLogged() { return logged; }

const char* Watcher() { return enabled ? watcher : "off"; }

}  // namespace GlDebug
