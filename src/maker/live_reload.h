// The maker's live reload: shader pairs, images and the config read again when they change on
// disk, while the demo plays. A pair that does not build, an image that does not decode or a
// config that does not parse leaves what was there in use and says why; nothing a maker saves can
// stop the program. It does NOT seek: a changed config asks the caller to run the current moment
// again under the new events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/file_watch.h"

struct ReloadSources {
  std::string shaders = "data/shaders/";  // folders end with '/'
  std::string images = "data/images/";
  // "config.dat", or a readable source (a name ending in ".txt") compiled in memory as the
  // config compiler would
  std::string config = "config.dat";
};

struct ReloadReport {
  std::string what;         // "tv", "clouds.jpg", "config.txt"
  bool ok = false;
  std::string message;      // for the overlay: "tv: rebuilt", or what went wrong and what was kept
  bool configChanged = false;  // events and tuning values are new: the caller seeks again
  std::string program;      // a shader pair built again: its name (on trial: ShaderManager::KeepReloaded)
  int64_t savedAtNs = 0;    // when the change was saved (the file's modification time, ns since 1970)
  // A watched file or folder went, stopped being a plain file or came back: `message` says which
  // ("data/shaders/tv.fsh: a FIFO, not a plain file"); nothing was read. `ok` when it came back.
  bool notice = false;
};

class LiveReload {
 public:
  void Start(const ReloadSources& sources);
  // What came or went since the last poll (one report each), then everything changed read again,
  // one report per shader pair, image or config, in that order. `now` in seconds on a steady clock; polls come at most ten a second.
  std::vector<ReloadReport> Poll(double now);

  // Read now, whatever changed: the config source (the start from a readable source), and every
  // pair of the shaders folder whose files differ from those in `builtFrom` (the folder the demo
  // built its programs from at start-up).
  ReloadReport ReadConfig();
  std::vector<ReloadReport> RebuildShadersDifferingFrom(const std::string& builtFrom);

  const ReloadSources& Sources() const { return sources_; }

 private:
  ReloadReport RebuildPair(const std::string& name);
  ReloadReport ReloadImage(const std::string& path);

  ReloadSources sources_;
  FileWatch watch_;
};

// Parses a config file's bytes, in its readable form when `readable`: the records, or false and
// why ("line 12: ..."). A binary file must be whole: one cut short is still being written.
struct ConfigRecord;
bool ParseConfigFile(const std::string& bytes, bool readable, std::vector<ConfigRecord>* records,
                     std::string* error);
