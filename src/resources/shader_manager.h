// Every GLSL program of the demo, built at start-up from the pairs name.vsh / name.fsh of
// "data/shaders/" (and again pair by pair when the maker's mode sees a file change), with samplers
// "tex0".."tex4" pointed at units 0..4. A file without a "#version" of its own gets the GL layer's
// prelude in front (resources/shader_prelude.h: the version, the layer's attributes and matrices), and
// every program gets the layer's attribute locations before it links. It does NOT set any other
// uniform: users set theirs by name, from the table of the program's uniforms made when it linked,
// so no location is looked up in the GL after start-up (the layer sets its own).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

struct ShaderProgram {
  unsigned int program;
  unsigned int vertexShader;
  unsigned int pixelShader;
  int tex0, tex1, tex2, tex3, tex4;  // sampler locations, -1 where the program has none
  // The GL layer's uniforms (gl/matrices.h, gl/texture_bind.h), -1 where the program has none.
  int projectionMatrix = -1, modelViewMatrix = -1, modelViewProjectionMatrix = -1, normalMatrix = -1;
  int border[5] = {-1, -1, -1, -1, -1};  // "tex0Border".."tex4Border"
  // Every active uniform's name (an array's without "[0]") and location, found when it linked.
  std::vector<std::pair<std::string, int>> uniforms;
};

namespace ShaderManager {
// The programs the scenes and post-processing fetch by name.
const std::set<std::string>& DemoPrograms();
// Builds every pair. A file whose partner cannot be read is logged and skipped, unless it belongs
// to one of `needed`: then the load stops there and returns false. Compile and link errors are
// only logged.
bool Load(const std::set<std::string>& needed = DemoPrograms());
ShaderProgram* Get(const std::string& name);  // null (and a log line) when unknown
void Release();  // empties the table; GL programs stay

// Users set uniforms by name. These find the location in the program's table (no GL call) and
// skip silently when the program (a failed Get, or one that did not link) or the uniform (not
// declared, or optimised away) does not exist.
void Use(const ShaderProgram* program);  // null, or a program that did not link: the fixed pipeline
bool Usable(const ShaderProgram* program);  // there, and linked
// Points "tex0".."tex4" at units 0..4 again, on the program in use (it must be this one).
void SetSamplers(const ShaderProgram* program);
void SetUniform1i(const ShaderProgram* program, const char* name, int value);
void SetUniform1f(const ShaderProgram* program, const char* name, float value);
void SetUniform2f(const ShaderProgram* program, const char* name, float x, float y);
void SetUniform3f(const ShaderProgram* program, const char* name, float x, float y, float z);
void SetUniform4f(const ShaderProgram* program, const char* name, float x, float y, float z,
                  float w);

// Builds the pair `name` again from these two files into a new program. When both stages compile
// and the program links, the record users hold takes it over (samplers set) and the result is
// true; a pair not in the table is added. The program it replaced is kept aside until
// KeepReloaded or RestorePrevious says what becomes of it (a pair reloaded again before that keeps
// the same one aside). Otherwise the previous program stays in use, `error` gets the first error
// line ("tv.fsh: 0:3(1): error: ...") and so does the log. A file that cannot be read or is empty
// (a save still being written) is such an error.
bool Reload(const std::string& name, const std::string& vertexPath, const std::string& pixelPath,
            std::string* error);
// Whether the reloaded program of `name` was made current (Use) since its Reload: a frame that
// drew with it says what it costs.
bool UsedSinceReload(const std::string& name);
// The reloaded program stays, the one kept aside is deleted.
void KeepReloaded(const std::string& name);
// The program kept aside is the pair's again (samplers set again), the reloaded one deleted; a
// pair that had none before draws nothing, as one that did not link. False when none is aside.
bool RestorePrevious(const std::string& name);
// The line of a compiler's or linker's info log that says what is wrong: the first one naming an
// error (drivers list warnings first), else the first that is not blank; trimmed, "" for none.
std::string FirstErrorLine(const std::string& infoLog);
// What the GL compiles for a shader file's text: the text as it is when it declares its own
// version, else the layer's prelude for the stage, then the text.
std::string CompiledSource(const std::string& fileText, bool vertexStage);
}  // namespace ShaderManager
