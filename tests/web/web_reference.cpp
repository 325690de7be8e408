// What the desktop gives, for the browser tests to compare the web build against (run from the
// release folder):
//   web_reference spectrum MS...      the spectrum at each clock (GetSpectrumAt, the offline clock
//                                     on the decoded music), one JSON array of 512 values a line
//   web_reference images OUT          every image of data/images/ decoded as the texture loader
//                                     decodes it: OUT/NAME.rgba and OUT/images.json (name, width,
//                                     height, or decoded false)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "music/music_system.h"
#include "resources/image_decoding.h"
#include "resources/list_files.h"
#include "resources/pixel_decoder.h"

namespace {

int Spectrum(int count, char** times) {
  MusicSystem::UseOfflineClock(true);
  if (!MusicSystem::Init() || !MusicSystem::Load("music.mp3")) {
    std::fprintf(stderr, "web_reference: data/music.mp3 does not load\n");
    return 1;
  }
  std::vector<float> values(MusicSystem::kSpectrumSize);
  for (int i = 0; i < count; ++i) {
    MusicSystem::GetSpectrumAt(uint32_t(std::strtoul(times[i], nullptr, 10)), values.data());
    std::string line = "[";
    for (size_t k = 0; k < values.size(); ++k) line += (k ? "," : "") + std::to_string(values[k]);
    std::printf("%s]\n", line.c_str());
  }
  MusicSystem::Release();
  return 0;
}

int Images(const std::string& out) {
  StartPixelDecoder();
  std::ofstream json(out + "/images.json");
  json << "[";
  bool first = true;
  for (const std::string& name : ListFiles(std::string(kImagesFolder) + "*.*")) {
    const DecodedEntry entry = DecodeFile(kImagesFolder + name, name, 16384);
    json << (first ? "" : ",") << "\n {\"name\": \"" << name << "\", ";
    first = false;
    if (entry.result != ImageDecode::kDecoded) {
      json << "\"decoded\": false}";
      continue;
    }
    json << "\"decoded\": true, \"width\": " << entry.image.width << ", \"height\": " << entry.image.height << "}";
    std::ofstream(out + "/" + name + ".rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.image.rgba.data()), std::streamsize(entry.image.rgba.size()));
  }
  json << "\n]\n";
  return json ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "spectrum") return Spectrum(argc - 2, argv + 2);
  if (what == "images" && argc == 3) return Images(argv[2]);
  std::fprintf(stderr, "usage: web_reference spectrum MS... | images OUT (from the release folder)\n");
  return 2;
}
