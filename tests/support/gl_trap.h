// The unit tests run without a GL context, and in them every GL entry point the engine's libraries
// name (the functions libGL and libGLU export, and GLEW's function pointers) is a trap that notes
// its name and does nothing else (it returns 0). The traps are written when the libraries are
// built, from the names they leave undefined (gl_trap_entries.sh), so a call added anywhere in the
// engine is trapped without another edit. A test clears the notes, runs what must not touch the
// GL, and reads them. It does NOT exist in the GL tests, which draw for real.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace gltrap {

struct Notes {
  std::mutex lock;
  std::vector<std::string> names;  // each entry point once, in the order of its first call
};

inline Notes& TheNotes() {
  static Notes notes;
  return notes;
}

// What a trap does: notes `name`, returns 0 (a null pointer, GL_NO_ERROR, GL_FALSE).
inline long Note(const char* name) {
  Notes& notes = TheNotes();
  std::lock_guard<std::mutex> hold(notes.lock);
  for (const std::string& known : notes.names) {
    if (known == name) return 0;
  }
  notes.names.push_back(name);
  return 0;
}

inline void Clear() {
  Notes& notes = TheNotes();
  std::lock_guard<std::mutex> hold(notes.lock);
  notes.names.clear();
}

// The entry points called since the last Clear.
inline std::vector<std::string> Calls() {
  Notes& notes = TheNotes();
  std::lock_guard<std::mutex> hold(notes.lock);
  return notes.names;
}

}  // namespace gltrap
