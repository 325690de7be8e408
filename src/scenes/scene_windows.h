// The facts about the demo's scenes that more than one place needs: each scene object's name and
// window on the music clock, and the band of the spectrum its picture follows with its factor.
// The scene table registers the windows, the scenes read their bands, and the tools (the
// soundtrack's synthesizer, the music-level report) read both. It does NOT create or run a scene.
#pragma once

#include <cstdint>

// A music level: the mean of the spectrum's values first..last (both included) times `factor`
// (scenes/music_level.h computes it). Value k of the 512 is about k x 43 Hz.
struct MusicBand {
  const char* name;  // what the level drives
  int first, last;
  float factor;
};

namespace MusicBands {
// the octopus's glow and squares swell with everything but the top value; the credits, a second
// octopus, read it too
constexpr MusicBand kOctopusGlow = {"octopus glow", 0, 510, 100.0f};
constexpr MusicBand kTetrasSize = {"tetras size", 23, 115, 50.0f};  // 1 - 5 kHz
constexpr MusicBand kMedusasGlow = {"medusas glow", 23, 115, 240.0f};
constexpr MusicBand kKernelSize = {"kernel size", 0, 510, 50.0f};
constexpr MusicBand kCreditsWobble = {"credits wobble", 23, 115, 100.0f};
}  // namespace MusicBands

struct SceneWindow {
  const char* name;       // as registered ("creditos": the credits, the second octopus)
  uint32_t start, end;    // ms of the music clock, both inclusive
  const MusicBand* band;  // the band the scene's own picture follows; null: it reads none
};

// The timeline in registration order: contiguous windows from 0 to the demo's end, so exactly one
// scene runs at every clock value.
constexpr int kSceneCount = 7;
inline constexpr SceneWindow kSceneWindows[kSceneCount] = {
    {"tree", 0, 34622, nullptr},
    {"tunnel", 34623, 56500, nullptr},
    {"octopus", 56501, 77700, &MusicBands::kOctopusGlow},
    {"tetras", 77701, 101000, &MusicBands::kTetrasSize},
    {"medusas", 101001, 125000, &MusicBands::kMedusasGlow},
    {"kernel", 125001, 148000, &MusicBands::kKernelSize},
    {"creditos", 148001, 180000, &MusicBands::kCreditsWobble},
};
inline constexpr const SceneWindow& kCreditsWindow = kSceneWindows[6];

// Hits of the soundtrack that a scene's code reacts to on its own clock, not through an event of
// the config: the music marks each with a strong transient (the soundtrack's synthesizer reads
// this table), and the scenes read their times from here.
struct SceneHit {
  const char* name;  // as the soundtrack's cue list names it
  uint32_t start;    // ms of the music clock
  uint32_t length;   // ms the scene holds it (0: the scene acts once, past `start`)
};

namespace SceneHits {
constexpr SceneHit kTreeDistortion1 = {"hit1", 14520, 106};  // the tree's glyphs distort
constexpr SceneHit kTreeDistortion2 = {"hit2", 21374, 100};  // four bars of 140 BPM later: the camera turns
constexpr SceneHit kTetrasSecondFlash = {"flash2", 79000, 0};  // the tetrahedra snap home
}  // namespace SceneHits

inline constexpr SceneHit kSceneHits[] = {SceneHits::kTreeDistortion1, SceneHits::kTreeDistortion2,
                                          SceneHits::kTetrasSecondFlash};

// Whether `time` lies within a held hit: [start, start + length).
constexpr bool Within(const SceneHit& hit, uint32_t time) {
  return time >= hit.start && time < hit.start + hit.length;
}
