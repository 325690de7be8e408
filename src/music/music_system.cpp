// Clock-only music system: a monotonic timer started by Play stands in for the stream until the
// audio layer exists, so the timeline already runs its full length.
#include "music/music_system.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

bool offline = false;
uint32_t offlineTime = 0;
bool loaded = false;
bool playing = false;
Clock::time_point playStart;
}  // namespace

namespace MusicSystem {

bool Init() { return true; }

bool Load(const char* name) {
  playing = false;
  const std::string path = std::string("data/") + name;
  FILE* file = std::fopen(path.c_str(), "rb");
  loaded = file != nullptr;
  if (file) std::fclose(file);
  return loaded;
}

void Play(float /*volume*/) {
  playing = true;
  playStart = Clock::now();
}

uint32_t GetPosition() {
  if (offline) return offlineTime;
  if (!playing) return 0;
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - playStart).count());
}

void GetSpectrum(float* values) {
  for (int i = 0; i < kSpectrumSize; ++i) values[i] = 0.0f;
}

void Release() {
  playing = false;
  loaded = false;
}

void UseOfflineClock(bool enabled) { offline = enabled; }
void SetOfflineTime(uint32_t ms) { offlineTime = ms; }

}  // namespace MusicSystem
