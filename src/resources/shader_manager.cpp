// Each "name.vsh" of the shaders folder is built with "name.fsh" into one program. A missing
// half of a program the demo needs stops the load; a stray file of any other name is logged and
// skipped. Compile and link errors are logged and the program is kept anyway.
#include "resources/shader_manager.h"

#include "core/gl_api.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/file_read.h"
#include "core/gl_debug.h"
#include "core/pass_timer.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "resources/shader_prelude.h"
#include "resources/list_files.h"

namespace {

const char kShadersFolder[] = "data/shaders/";

std::map<std::string, ShaderProgram*> programs;
std::deque<ShaderProgram> records;  // alive until the process ends; users keep the pointers
std::map<const ShaderProgram*, std::string> names;  // for the GL debug mode's log lines
// Programs that did not link. The GL refuses to make one current (an error, and the program
// used before stays current) and to look its uniforms up, so users get the fixed pipeline, as
// when the program is missing.
std::set<const ShaderProgram*> unlinked;

// --- Reloaded programs on trial ---
// What a pair drew with before its last Reload, kept until the new program has shown its cost.
struct Aside {
  GLuint program = 0, vertexShader = 0, pixelShader = 0;  // 0: the pair was new
  bool linked = false;
};
std::map<std::string, Aside> aside;
std::set<const ShaderProgram*> onTrial;       // the records whose program is a reload on trial
std::set<const ShaderProgram*> usedOnTrial;   // ... and made current since

void DeleteProgram(GLuint program, GLuint vertexShader, GLuint pixelShader) {
  // the GL keeps a program in use alive until another one is made current
  if (program) glDeleteProgram(program);
  if (vertexShader) glDeleteShader(vertexShader);
  if (pixelShader) glDeleteShader(pixelShader);
}


// The whole file when it is a plain file within the bound; otherwise why not.
FileRead ReadShaderFile(const std::string& path, std::string* text, std::string* why) {
  return ReadPlainFile(path, kMaxTextFileBytes, text, why);
}

// Info logs run over several lines and end with a line break; the demo.log entry stays on one
// line (one entry per line is what readers of the log rely on), the compiler's lines joined by " | ".
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  std::string joined;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      joined += " | ";
    } else {
      joined += c;
    }
  }
  return joined;
}

// A shader's or a program's info log as the driver wrote it.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  (program ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(size_t(length) + 1, '\0');
  (program ? glGetProgramInfoLog : glGetShaderInfoLog)(object, length + 1, nullptr, text.data());
  return text.data();
}

// The source given to `shader` and compiled; whether it compiled.
bool CompileSource(GLuint shader, const std::string& source) {
  const char* text = source.c_str();  // one zero-terminated string
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  return compiled == GL_TRUE;
}

// Links the program with the stages attached to it, the layer's attributes at their locations;
// whether it linked.
bool LinkProgram(GLuint program) {
  for (unsigned location = 0; location < VertexAttribute::kCount; ++location) {
    glBindAttribLocation(program, location, VertexAttribute::Name(location));
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked == GL_TRUE;
}

// Builds one stage into the record's program from the file's text. An empty file is left out of
// the program; a compile error is logged and the stage still attached.
void CompileStage(ShaderProgram* record, GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  (kind == GL_VERTEX_SHADER ? record->vertexShader : record->pixelShader) = shader;
  if (source.empty()) return;

  const bool compiled = CompileSource(shader, ShaderManager::CompiledSource(source, kind == GL_VERTEX_SHADER));
  glAttachShader(record->program, shader);
  if (!compiled) {
    LogError(kind == GL_VERTEX_SHADER ? Messages::kLogVertexError : Messages::kLogPixelError,
             OneLine(InfoLog(shader, false)).c_str());
  }
}

// Every active uniform of a linked program by name (an array by its name without "[0]"), so that
// setting one later asks the GL nothing.
void FindUniforms(ShaderProgram* record) {
  record->uniforms.clear();
  GLint count = 0, longest = 0;
  glGetProgramiv(record->program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(record->program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  std::vector<char> text(size_t(std::max(longest, 1)) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(record->program, GLuint(i), GLsizei(text.size()), &length, &size, &type, text.data());
    std::string name(text.data(), size_t(std::max(length, 0)));
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    const GLint location = glGetUniformLocation(record->program, name.c_str());
    if (location != -1) record->uniforms.push_back({name, int(location)});
  }
}

// Sampler "texN" reads texture unit N for N = 0..4; the layer's uniforms are found once.
void FindSamplers(ShaderProgram* record) {
  int* locations[] = {&record->tex0, &record->tex1, &record->tex2, &record->tex3, &record->tex4};
  for (int unit = 0; unit < 5; ++unit) {
    const std::string name = "tex" + std::to_string(unit);
    *locations[unit] = glGetUniformLocation(record->program, name.c_str());
    glUniform1i(*locations[unit], unit);  // location -1 is ignored by the GL
    record->border[unit] = glGetUniformLocation(record->program, (name + "Border").c_str());
  }
  record->projectionMatrix = glGetUniformLocation(record->program, "projectionMatrix");
  record->modelViewMatrix = glGetUniformLocation(record->program, "modelViewMatrix");
  record->modelViewProjectionMatrix = glGetUniformLocation(record->program, "modelViewProjectionMatrix");
  record->normalMatrix = glGetUniformLocation(record->program, "normalMatrix");
  FindUniforms(record);
}

}  // namespace

namespace ShaderManager {

const std::set<std::string>& DemoPrograms() {
  static const std::set<std::string> programs = {
      "tv", "tunnel", "dist", "tunnel2", "reflex", "octopus", "tetra", "combine3", "kernel",
      "edge", "edge2", "combine2", "feye", "blur_x", "blur_y", "radial", "combine",
      "flat", "textured", "sprite", "line", "line_textured"};
  return programs;
}

bool Load(const std::set<std::string>& needed) {
  // entries that are not plain files are read too, and refused with a line that says why
  const std::vector<std::string> vertexFiles = ListEntries(std::string(kShadersFolder) + "*.vsh");
  std::set<std::string> built;
  for (const std::string& fileName : vertexFiles) {
    const std::string name = fileName.substr(0, fileName.size() - 4);
    const std::string vertexPath = kShadersFolder + fileName;
    const std::string pixelPath = vertexPath.substr(0, vertexPath.size() - 3) + "fsh";
    std::string vertexSource, pixelSource, why;
    FileRead read = ReadShaderFile(vertexPath, &vertexSource, &why);
    const bool vertexRead = read == FileRead::kRead;
    if (vertexRead) read = ReadShaderFile(pixelPath, &pixelSource, &why);
    if (read != FileRead::kRead) {
      const std::string& unread = vertexRead ? pixelPath : vertexPath;
      // a file that is there but is no plain file, or too large, says why
      if (read != FileRead::kMissing) LogError(Messages::kLogShaderUnreadable, (unread + " (" + why + ")").c_str());
      if (needed.count(name)) {
        if (read == FileRead::kMissing) LogError(Messages::kLogFileNotFound, unread.c_str());
        return false;  // later pairs are not built
      }
      if (read == FileRead::kMissing) LogError(Messages::kLogShaderUnpaired, unread.c_str());  // a stray file nobody asks for
      continue;
    }
    built.insert(name);
    records.push_back(ShaderProgram{0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, {-1, -1, -1, -1, -1}, {}});
    ShaderProgram* record = &records.back();
    record->program = glCreateProgram();
    CompileStage(record, GL_VERTEX_SHADER, vertexSource);
    CompileStage(record, GL_FRAGMENT_SHADER, pixelSource);

    if (LinkProgram(record->program)) {
      glUseProgram(record->program);
      FindSamplers(record);
      glUseProgram(0);
    } else {
      // kept all the same (its samplers stay at -1): a broken program draws nothing useful,
      // but it must not pass silently
      LogError(Messages::kLogLinkError, (vertexPath + ": " + OneLine(InfoLog(record->program, true))).c_str());
      unlinked.insert(record);
    }

    programs[name] = record;
    names[record] = name;
  }
  // a pixel file without its vertex file was never a program: said, as a stray file is
  for (const std::string& fileName : ListEntries(std::string(kShadersFolder) + "*.fsh")) {
    const std::string name = fileName.substr(0, fileName.size() - 4);
    if (built.count(name) || std::binary_search(vertexFiles.begin(), vertexFiles.end(), name + ".vsh")) continue;
    LogError(Messages::kLogShaderUnpaired, (kShadersFolder + name + ".vsh").c_str());
  }
  return true;
}

ShaderProgram* Get(const std::string& name) {
  const auto found = programs.find(name);
  if (found == programs.end()) {
    LogError(Messages::kLogNoShader, name.c_str());
    return nullptr;
  }
  return found->second;
}

void Release() { programs.clear(); }

bool Usable(const ShaderProgram* program) { return program && !unlinked.count(program); }

void Use(const ShaderProgram* program) {
  if (GlDebug::Enabled() || PassTimer::Running()) {
    const auto named = names.find(program);
    const char* name = program ? (named != names.end() ? named->second.c_str() : "unnamed program") : nullptr;
    GlDebug::SetProgram(name);
    PassTimer::SetProgram(name);
  }
  if (!onTrial.empty() && onTrial.count(program)) usedOnTrial.insert(program);
  glUseProgram(Usable(program) ? program->program : 0);
}

void SetSamplers(const ShaderProgram* program) {
  if (!program) return;
  const int locations[] = {program->tex0, program->tex1, program->tex2, program->tex3, program->tex4};
  for (int unit = 0; unit < 5; ++unit) {
    if (locations[unit] != -1) glUniform1i(locations[unit], unit);
  }
}

namespace {
// Found at link: no GL call.
GLint Location(const ShaderProgram* program, const char* name) {
  if (!Usable(program)) return -1;
  for (const auto& uniform : program->uniforms) {
    if (uniform.first == name) return GLint(uniform.second);
  }
  return -1;
}
}  // namespace

void SetUniform1i(const ShaderProgram* program, const char* name, int value) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform1i(location, value);
}

void SetUniform1f(const ShaderProgram* program, const char* name, float value) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform1f(location, value);
}

void SetUniform2f(const ShaderProgram* program, const char* name, float x, float y) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform2f(location, x, y);
}

void SetUniform3f(const ShaderProgram* program, const char* name, float x, float y, float z) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform3f(location, x, y, z);
}

void SetUniform4f(const ShaderProgram* program, const char* name, float x, float y, float z,
                  float w) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform4f(location, x, y, z, w);
}

// --- Reload ---

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One stage compiled on its own; 0 and the first error line ("tv.fsh: ...") when it fails.
GLuint CompileAlone(GLenum kind, const std::string& path, std::string* error) {
  std::string source, why;
  if (ReadShaderFile(path, &source, &why) != FileRead::kRead) {
    *error = FileName(path) + ": " + why;
    return 0;
  }
  if (source.empty()) {
    *error = FileName(path) + ": empty";
    return 0;
  }
  const GLuint shader = glCreateShader(kind);
  if (!CompileSource(shader, ShaderManager::CompiledSource(source, kind == GL_VERTEX_SHADER))) {
    const std::string line = FirstErrorLine(InfoLog(shader, false));
    *error = FileName(path) + ": " + (line.empty() ? "does not compile" : line);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::string CompiledSource(const std::string& fileText, bool vertexStage) {
  if (DeclaresVersion(fileText)) return fileText;
  return ShaderPrelude(vertexStage ? ShaderStage::kVertex : ShaderStage::kPixel,
                       launchSettings.gles ? ShaderDialect::kGlslEs300 : ShaderDialect::kGlsl110) +
         fileText;
}

std::string FirstErrorLine(const std::string& infoLog) {
  std::string firstLine;
  size_t start = 0;
  while (start <= infoLog.size()) {
    size_t end = infoLog.find('\n', start);
    if (end == std::string::npos) end = infoLog.size();
    std::string line = infoLog.substr(start, end - start);
    start = end + 1;
    // trimmed of blanks and of anything that would break the log's one line per entry
    for (char& c : line) {
      if (std::iscntrl(static_cast<unsigned char>(c))) c = ' ';
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    std::string lower = line;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("error") != std::string::npos) return line;
    if (firstLine.empty()) firstLine = line;
  }
  return firstLine;
}

bool Reload(const std::string& name, const std::string& vertexPath, const std::string& pixelPath,
            std::string* error) {
  error->clear();
  GLuint vertex = CompileAlone(GL_VERTEX_SHADER, vertexPath, error);
  GLuint pixel = vertex ? CompileAlone(GL_FRAGMENT_SHADER, pixelPath, error) : 0;
  GLuint program = 0;
  if (vertex && pixel) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    if (!LinkProgram(program)) {
      const std::string line = FirstErrorLine(InfoLog(program, true));
      *error = name + ": link: " + (line.empty() ? "failed" : line);
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (!program) {
    if (vertex) glDeleteShader(vertex);
    if (pixel) glDeleteShader(pixel);
    LogError(Messages::kLogShaderKept, error->c_str());
    return false;
  }

  ShaderProgram* record = nullptr;
  const auto found = programs.find(name);
  if (found != programs.end()) {
    record = found->second;
    if (aside.count(name)) {
      // a reload still on trial: the one before it stays aside, this untried one goes
      DeleteProgram(record->program, record->vertexShader, record->pixelShader);
    } else {
      aside[name] = Aside{record->program, record->vertexShader, record->pixelShader, !unlinked.count(record)};
    }
  } else {
    records.push_back(ShaderProgram{0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, {-1, -1, -1, -1, -1}, {}});
    record = &records.back();
    programs[name] = record;
    names[record] = name;
    aside[name] = Aside();
  }
  onTrial.insert(record);
  usedOnTrial.erase(record);
  record->program = program;
  record->vertexShader = vertex;
  record->pixelShader = pixel;
  unlinked.erase(record);
  glUseProgram(program);
  FindSamplers(record);
  glUseProgram(0);
  return true;
}

bool UsedSinceReload(const std::string& name) {
  const auto found = programs.find(name);
  return found != programs.end() && usedOnTrial.count(found->second);
}

void KeepReloaded(const std::string& name) {
  const auto kept = aside.find(name);
  const auto found = programs.find(name);
  if (kept == aside.end() || found == programs.end()) return;
  DeleteProgram(kept->second.program, kept->second.vertexShader, kept->second.pixelShader);
  aside.erase(kept);
  onTrial.erase(found->second);
  usedOnTrial.erase(found->second);
}

bool RestorePrevious(const std::string& name) {
  const auto kept = aside.find(name);
  const auto found = programs.find(name);
  if (kept == aside.end() || found == programs.end()) return false;
  ShaderProgram* record = found->second;
  DeleteProgram(record->program, record->vertexShader, record->pixelShader);
  const Aside previous = kept->second;
  aside.erase(kept);
  onTrial.erase(record);
  usedOnTrial.erase(record);
  record->program = previous.program;
  record->vertexShader = previous.vertexShader;
  record->pixelShader = previous.pixelShader;
  if (!previous.linked) {
    unlinked.insert(record);  // users get the fixed pipeline, as before the reload
    return true;
  }
  unlinked.erase(record);
  glUseProgram(record->program);
  FindSamplers(record);
  glUseProgram(0);
  return true;
}

}  // namespace ShaderManager
