// What the maker's end-to-end test needs to know of pictures of the maker's window (PNG files as
// x_window_probe writes them, upright), and the contact sheet it leaves for people:
//   maker_probe overlay MODE ATLAS WINDOW.png     the overlay's lines, read back from the pixels
//   maker_probe band MODE WINDOW.png              "mean M lit L": the band's mean brightness
//                                                 (0..255) and its share of lit pixels
//   maker_probe same-band MODE A.png B.png        "differ N": pixels of the band that differ; a
//                                                 picture of the demo's own window (render-frames)
//                                                 may be compared with one of the maker's
//   maker_probe sheet OUT.png LABEL WINDOW.png... the pictures side by side, a label under each
// MODE is the display-mode row the window was opened at. Exit code 0, or 1 with a message.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/launch_settings.h"
#include "core/letterbox.h"
#include "maker/overlay_layout.h"
#include "offline/frame_image.h"
#include "support/overlay_reader.h"

namespace {

LaunchSettings Mode(const char* row) {
  LaunchChoices choices;
  choices.displayModeRow = std::atoi(row);
  return ApplyLaunchChoices(choices, LaunchSettings());
}

// The picture counted from its bottom row, as the GL counts, or width 0.
Image Load(const std::string& path) {
  const Image loaded = LoadImageFile(path);
  if (loaded.width == 0) std::fprintf(stderr, "maker_probe: cannot read %s\n", path.c_str());
  return loaded.width == 0 ? loaded : overlayreader::FromTop(loaded);
}

// The band of a window of this picture's size: the maker's, with its strip, when the picture is
// the maker's window's size, else the demo's own.
PixelRect BandOf(const LaunchSettings& mode, const Image& window) {
  const int strip = MakerBottomStrip(mode);
  const bool maker = window.height == mode.height + strip && strip > 0;
  PixelRect band = FitBand(mode, window.width, window.height - (maker ? strip : 0));
  if (maker) band.y += strip;
  return band;
}

int Usage() {
  std::fprintf(stderr,
               "usage: maker_probe overlay MODE ATLAS WINDOW.png | band MODE WINDOW.png |\n"
               "       same-band MODE A.png B.png | sheet OUT.png LABEL WINDOW.png...\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "overlay" && argc == 5) {
    const LaunchSettings mode = Mode(argv[2]);
    const Image atlas = LoadImageFile(argv[3]);
    const Image window = Load(argv[4]);
    if (atlas.width == 0 || window.width == 0) return 1;
    const OverlayLayout layout = LayoutOverlay(PixelSize{window.width, window.height}, BandOf(mode, window));
    for (const std::string& line : overlayreader::Read(window, layout, atlas)) std::printf("%s\n", line.c_str());
    return 0;
  }
  if (command == "band" && argc == 4) {
    const LaunchSettings mode = Mode(argv[2]);
    const Image window = Load(argv[3]);
    if (window.width == 0) return 1;
    const PixelRect band = BandOf(mode, window);
    double sum = 0;
    long lit = 0, count = 0;
    for (int y = band.y; y < band.y + band.height; ++y) {
      for (int x = band.x; x < band.x + band.width; ++x) {
        const Pixel p = window.At(x, y);
        sum += (p.r + p.g + p.b) / 3.0;
        if (p.Brightest() > 24) ++lit;
        ++count;
      }
    }
    std::printf("mean %.1f lit %.3f\n", count ? sum / double(count) : 0.0, count ? double(lit) / double(count) : 0.0);
    return 0;
  }
  if (command == "same-band" && argc == 5) {
    const LaunchSettings mode = Mode(argv[2]);
    const Image a = Load(argv[3]), b = Load(argv[4]);
    if (a.width == 0 || b.width == 0) return 1;
    const PixelRect bandA = BandOf(mode, a), bandB = BandOf(mode, b);
    if (bandA.width != bandB.width || bandA.height != bandB.height) {
      std::printf("differ %d (bands of different sizes)\n", bandA.width * bandA.height);
      return 0;
    }
    long differ = 0;
    for (int y = 0; y < bandA.height; ++y) {
      for (int x = 0; x < bandA.width; ++x) {
        const Pixel p = a.At(bandA.x + x, bandA.y + y), q = b.At(bandB.x + x, bandB.y + y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) ++differ;
      }
    }
    std::printf("differ %ld\n", differ);
    return 0;
  }
  if (command == "sheet" && argc >= 5 && argc % 2 == 1) {
    std::vector<Image> pictures;
    std::vector<std::string> labels;
    for (int i = 3; i + 1 < argc; i += 2) {
      labels.push_back(argv[i]);
      pictures.push_back(Load(argv[i + 1]));  // counted from the bottom, as the sheet pastes
      if (pictures.back().width == 0) return 1;
    }
    const int gap = 8, labelHeight = 7 * 2 + 10;
    int width = gap, height = 0;
    for (const Image& picture : pictures) {
      width += picture.width + gap;
      height = std::max(height, picture.height);
    }
    Image sheet(width, gap + height + labelHeight + gap, Pixel{32, 32, 32, 255});
    int x = gap;
    for (size_t i = 0; i < pictures.size(); ++i) {
      PasteScaled(pictures[i], &sheet, x, gap, pictures[i].width, pictures[i].height);
      DrawLabel(&sheet, x + (pictures[i].width - LabelWidth(labels[i], 2)) / 2, gap + height + 6, labels[i], 2, 230);
      x += pictures[i].width + gap;
    }
    if (!WritePng(sheet, argv[2])) {
      std::fprintf(stderr, "maker_probe: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  return Usage();
}
