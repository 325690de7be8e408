// The web build's music decoding: the page decodes the MP3 before the engine starts (the same
// libmpg123, built for WebAssembly, gapless as on the desktop) and hands the engine its samples
// as 16-bit stereo frames under the file's path. Start takes them from there: the whole track is
// there at once, so nothing runs on a thread of its own and nothing waits.
#include <emscripten.h>

#include <map>
#include <string>
#include <utility>

#include "music/audio_output.h"

namespace {

struct HandedTrack {
  std::vector<int16_t> samples;  // interleaved stereo
  int rate = 0;
};

std::map<std::string, HandedTrack>& Handed() {
  static std::map<std::string, HandedTrack> tracks;
  return tracks;
}

}  // namespace

// The page's side: room for `frames` stereo frames of the file at `path`, filled by the page,
// then taken by the next TrackDecoder::Start for that path. Null when out of memory.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* web_music_frames(const char* path, int frames, int rate) {
  if (frames <= 0 || rate <= 0) return nullptr;
  HandedTrack& track = Handed()[path];
  track.rate = rate;
  try {
    track.samples.assign(size_t(frames) * 2, 0);
  } catch (const std::bad_alloc&) {
    Handed().erase(path);
    return nullptr;
  }
  return track.samples.data();
}

namespace music {

bool DecoderLibraryUsable() { return true; }  // the page's decoder is part of the page
bool StartDecoderLibrary() { return true; }

bool TrackDecoder::Start(const char* path, Track* track) {
  Stop();
  *track = Track();
  const auto found = Handed().find(path);
  if (found == Handed().end() || found->second.samples.empty()) return false;
  HandedTrack& handed = found->second;
  track->rate = handed.rate;
  track->samples.assign(handed.samples.begin(), handed.samples.end());
  Handed().erase(found);  // one copy of 32 MB is enough
  decoded_ = track->Frames();
  ended_ = true;
  return true;
}

void TrackDecoder::Run() {}
bool TrackDecoder::DecodeBlock() { return false; }
void TrackDecoder::WaitFor(int64_t) {}  // everything there is, is there
void TrackDecoder::Stop() {
  if (track_) track_->ready = nullptr;
  track_ = nullptr;
}

bool DecodeMp3(const char* path, Track* track) {
  TrackDecoder decoder;
  return decoder.Start(path, track);
}

}  // namespace music
