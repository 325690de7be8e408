/*
 * Measures a decoded track and draws it. Analyse finds, for each cue, the offset within 50 ms
 * either side where the energy rise (spectrum energy of the window after a moment over the window
 * before it) peaks, and for each scene window the RMS level and the mean, 10th and 90th percentile
 * of a band's mean sampled every 20 ms. PrintReport prints that report, while DrawSpectrogram and
 * DrawCueSheet paint it with the audio into PNG files through Drawing (top-down coordinates on a
 * bottom-up Image) and Text (FreeType labels, silently absent without the font). WindowSpectrum is
 * the shared measure behind the rise, the scene levels and the level graph.
 */
#include "analysis.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "offline/frame_image.h"

namespace synth {

namespace {

// --- Spectrum ---

void Fft(std::vector<std::complex<float>>& a) {
  // In-place radix-2 transform; the bit-reversal and butterfly loops assume a.size() is a power of
  // two.
  const size_t n = a.size();
  // Bit-reversal permutation: j is i with its bits reversed, advanced by clearing the top set bits
  // and setting the next one, so for n = 8 the pairs are 1<->4 and 3<->6, and swapping only when i
  // < j swaps each pair once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Butterflies over blocks of doubling length; the twiddle e^(-2*pi*i*k/len) is computed in
  // double for each k, then narrowed to float.
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * 3.14159265358979323846 / double(len);
    for (size_t i = 0; i < n; i += len) {
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<float> w(float(std::cos(angle * double(k))), float(std::sin(angle * double(k))));
        const std::complex<float> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Sum of squared bin magnitudes, accumulated in double.
float Energy(const float* bins) {
  double sum = 0.0;
  for (int k = 0; k < kSpectrumBins; ++k) sum += double(bins[k]) * double(bins[k]);
  return float(sum);
}

// Mean over first..last inclusive; last must not be below first or the divisor is zero or
// negative.
float BinMean(const float* bins, int first, int last) {
  double sum = 0.0;
  for (int k = first; k <= last; ++k) sum += bins[k];
  return float(sum / double(last - first + 1));
}

// 44.1 frames per ms at 44100 Hz, rounded to the nearest frame: 20 ms is frame 882.
int64_t MsToFrame(double ms) { return int64_t(std::llround(ms * 44.1)); }

// Energy rise at t: the 1024 frames from t over the 1024 frames before t.
float RiseAt(const DecodedAudio& audio, int64_t frame) {
  // before is the window ending at frame and after the window ending one window later, which
  // starts at frame; the 1e-7 floor keeps a rise out of silence finite.
  float before[kSpectrumBins], after[kSpectrumBins];
  WindowSpectrum(audio, frame, before);
  WindowSpectrum(audio, frame + kSpectrumWindow, after);
  return Energy(after) / std::max(Energy(before), 1e-7f);
}

// --- Pictures ---

struct Rgb {
  uint8_t r, g, b;
};

// The picture drawn top row first, kept as the tools' shared image (whose row 0 is the bottom).
struct Drawing {
  Image picture;
  int width, height;
  Drawing(int w, int h) : picture(w, h, Pixel{0, 0, 0, 255}), width(w), height(h) {}
  // Blends the pixel toward c by alpha (1 replaces, 0.5 from 0 toward 200 gives 100, truncated by
  // the cast); points outside are dropped and y is flipped so row 0 is the top.
  void Set(int x, int y, Rgb c, float alpha = 1.0f) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const Pixel p = picture.At(x, height - 1 - y);
    picture.Set(x, height - 1 - y,
                Pixel{uint8_t(float(p.r) + (float(c.r) - float(p.r)) * alpha),
                      uint8_t(float(p.g) + (float(c.g) - float(p.g)) * alpha),
                      uint8_t(float(p.b) + (float(c.b) - float(p.b)) * alpha), 255});
  }
  // Half-open rectangle [x0, x1) by [y0, y1), so VLine and HLine exclude their end coordinate.
  void Fill(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c, alpha);
  }
  void VLine(int x, int y0, int y1, Rgb c, float alpha = 1.0f) { Fill(x, y0, x + 1, y1, c, alpha); }
  void HLine(int x0, int x1, int y, Rgb c, float alpha = 1.0f) { Fill(x0, y, x1, y + 1, c, alpha); }
};

bool SavePng(const Drawing& drawing, const std::string& path, std::string* error) {
  if (WritePng(drawing.picture, path)) return true;
  *error = "cannot write " + path;
  return false;
}

// Labels through FreeType with the system's DejaVu font; without the font the pictures simply
// carry no text.
class Text {
 public:
  // On any failure face_ stays null and Draw returns 0, so the pictures are still written, without
  // text.
  Text() {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face_) != 0) face_ = nullptr;
  }
  ~Text() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  // Draws with the baseline at y; returns the advance in pixels.
  int Draw(Drawing& image, int x, int y, const std::string& text, int size, Rgb colour) {
    if (!face_) return 0;
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    const int start = x;
    // Each byte is looked up as a character code, so text beyond single bytes is not decoded; a
    // glyph that fails to load is skipped without advancing.
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face_->glyph;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          // Coverage becomes the blend alpha; bitmap_top is measured up from the baseline, so y -
          // bitmap_top is the glyph's top row in the top-down drawing.
          const uint8_t cover = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
          if (cover)
            image.Set(x + g->bitmap_left + int(col), y - g->bitmap_top + int(row), colour, float(cover) / 255.0f);
        }
      // The advance is 26.6 fixed point; the shift turns it into whole pixels.
      x += int(g->advance.x >> 6);
    }
    // The width drawn, which the cue labels use to keep the next label on a line clear of this
    // one.
    return x - start;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Dark blue through cyan and yellow to white, for -100 .. 0 dB.
Rgb Heat(float db) {
  static const Rgb kStops[] = {{0, 0, 0}, {10, 10, 60}, {30, 40, 150}, {20, 150, 190}, {220, 200, 60}, {255, 250, 230}};
  // Maps -100..0 dB onto 0..5 across the five segments between stops, clamped; -50 dB gives x =
  // 2.5, halfway between stops 2 and 3.
  const float x = std::clamp((db + 100.0f) / 100.0f, 0.0f, 1.0f) * 5.0f;
  // Capping the segment at 4 lets 0 dB (x = 5) land on the last stop with f = 1 rather than
  // reading past the table.
  const int i = std::min(4, int(x));
  const float f = x - float(i);
  return {uint8_t(kStops[i].r + (kStops[i + 1].r - kStops[i].r) * f),
          uint8_t(kStops[i].g + (kStops[i + 1].g - kStops[i].g) * f),
          uint8_t(kStops[i].b + (kStops[i + 1].b - kStops[i].b) * f)};
}

// One colour per scene window, by the same index as kSceneWindows.
const Rgb kSceneColours[kSceneCount] = {{40, 120, 200}, {150, 170, 200}, {40, 70, 220}, {230, 170, 40},
                                        {150, 110, 220}, {120, 60, 200}, {60, 150, 120}};

}  // namespace

// Magnitude spectrum of the kSpectrumWindow frames ending just before endFrame, first channel
// only, with frames outside the audio read as zero; no taper is applied, and the 2/N scale gives
// single-sided amplitudes.
void WindowSpectrum(const DecodedAudio& audio, int64_t endFrame, float* bins) {
  std::vector<std::complex<float>> a(kSpectrumWindow);
  const int64_t frames = audio.Frames();
  for (int i = 0; i < kSpectrumWindow; ++i) {
    const int64_t f = endFrame - kSpectrumWindow + i;
    a[size_t(i)] = (f >= 0 && f < frames) ? audio.samples[size_t(f * audio.channels)] : 0.0f;
  }
  Fft(a);
  for (int k = 0; k < kSpectrumBins; ++k) bins[k] = std::abs(a[size_t(k)]) * (2.0f / float(kSpectrumWindow));
}

Report Analyse(const DecodedAudio& audio, const CueTable& cues) {
  Report report;
  report.durationMs = double(audio.Frames()) * 1000.0 / double(audio.sampleRate);
  // Peak and full-scale count run over every channel's samples.
  for (float s : audio.samples) {
    report.peak = std::max(report.peak, std::fabs(s));
    if (std::fabs(s) >= 1.0f) ++report.fullScaleSamples;
  }
  for (const Cue& c : cues.Cues()) {
    CueOnset o;
    o.name = c.name;
    o.ms = c.ms;
    float best = -1.0f;
    // Searches 101 offsets at 1 ms steps, skipping times before 0; bestOffsetMs takes the first
    // strict maximum, so ties keep the earlier offset, while rise is the largest ratio within 10
    // ms of the cue, whatever the best offset.
    for (int d = -50; d <= 50; ++d) {
      if (c.ms + d < 0) continue;
      const float r = RiseAt(audio, MsToFrame(c.ms + d));
      if (r > best) {
        best = r;
        o.bestOffsetMs = d;
      }
      if (d >= -10 && d <= 10) o.rise = std::max(o.rise, r);
    }
    report.onsets.push_back(o);
  }
  for (const SceneWindow& w : kSceneWindows) {
    // a scene that reads no band is measured over all of the spectrum but the top value
    SceneLevel level{w.name, w.band ? w.band->first : 0, w.band ? w.band->last : 510, 0, 0, 0, 0};
    double square = 0.0;
    // The end is clipped to the audio; if the audio ends before the window starts the loop is
    // empty and the divisor below is floored at 1.
    const int64_t f0 = MsToFrame(w.start), f1 = std::min(audio.Frames(), MsToFrame(w.end));
    for (int64_t f = f0; f < f1; ++f)
      for (int c = 0; c < audio.channels; ++c) square += double(audio.samples[size_t(f * audio.channels + c)]) *
                                                         double(audio.samples[size_t(f * audio.channels + c)]);
    // The 1e-12 floor makes a silent window read -120 dB instead of minus infinity.
    level.rmsDb = float(10.0 * std::log10(std::max(1e-12, square / double(std::max<int64_t>(1, (f1 - f0) * audio.channels)))));
    std::vector<float> means;
    float bins[kSpectrumBins];
    // Sample points every 20 ms from 20 ms after the start to just before the end, each the
    // spectrum of the window ending there.
    for (int ms = int(w.start) + 20; ms < int(w.end); ms += 20) {
      WindowSpectrum(audio, MsToFrame(ms), bins);
      means.push_back(BinMean(bins, level.firstBin, level.lastBin));
    }
    double sum = 0.0;
    for (float m : means) sum += m;
    level.mean = float(sum / double(std::max<size_t>(1, means.size())));
    std::sort(means.begin(), means.end());
    // Percentiles by index into the sorted means: with 50 samples p10 is element 5 and p90 element
    // 45; with none all three are 0.
    level.p10 = means.empty() ? 0.0f : means[means.size() / 10];
    level.p90 = means.empty() ? 0.0f : means[means.size() * 9 / 10];
    report.scenes.push_back(level);
  }
  return report;
}

void PrintReport(const Report& r) {
  // The 1e-9 floor keeps silence at -180 dBFS in the printout.
  std::printf("length %.0f ms, peak %.4f (%.2f dBFS), %lld samples at full scale\n", r.durationMs, r.peak,
              20.0 * std::log10(std::max(1e-9f, r.peak)), static_cast<long long>(r.fullScaleSamples));
  std::printf("%-28s %8s %10s %10s\n", "cue", "ms", "offset ms", "rise");
  for (const CueOnset& o : r.onsets)
    std::printf("%-28s %8d %+10d %10.1f\n", o.name.c_str(), o.ms, o.bestOffsetMs, o.rise);
  std::printf("%-10s %9s %10s %10s %10s %8s\n", "scene", "bins", "mean", "p10", "p90", "RMS dB");
  for (const SceneLevel& s : r.scenes)
    std::printf("%-10s %4d-%-4d %10.5f %10.5f %10.5f %8.1f\n", s.name.c_str(), s.firstBin, s.lastBin, s.mean, s.p10,
                s.p90, s.rmsDb);
}

bool DrawSpectrogram(const DecodedAudio& audio, const Score& score, const Report& report,
                     const std::string& path, std::string* error) {
  // two rows of 93 s each, 50 ms per pixel column
  constexpr int kColumnMs = 50;
  // The track is split into two rows of equal length; each pixel column is 50 ms, with a 60-pixel
  // margin on the left for labels.
  const int rowMs = (kTrackEndMs + 1) / 2;
  const int width = rowMs / kColumnMs + 60;
  constexpr int kLeft = 60;
  constexpr int kLabels = 68, kScenes = 18, kSpec = 300, kLevel = 90, kWave = 90, kGap = 30;
  // Each row stacks cue labels, scene bar, spectrogram, level graph, waveform and a gap; 40 more
  // pixels below hold the title.
  constexpr int kRowHeight = kLabels + kScenes + kSpec + kLevel + kWave + kGap;
  Drawing image(width, 2 * kRowHeight + 40);
  Text text;
  const Rgb white{235, 235, 235}, grey{120, 120, 120}, cueColour{255, 80, 80}, gridColour{90, 90, 90};

  constexpr int kFft = 2048;
  std::vector<std::complex<float>> a(kFft);
  std::vector<float> hann(kFft);
  // Hann window for the spectrogram's own 2048-point transform, separate from WindowSpectrum's.
  for (int i = 0; i < kFft; ++i) hann[size_t(i)] = 0.5f - 0.5f * std::cos(2.0f * 3.14159265f * float(i) / float(kFft));
  const int64_t frames = audio.Frames();
  const float minHz = 30.0f, maxHz = 20000.0f;

  for (int row = 0; row < 2; ++row) {
    const int y0 = row * kRowHeight + 20;
    const int rowStart = row * rowMs;
    const int ySpec = y0 + kLabels + kScenes, yLevel = ySpec + kSpec, yWave = yLevel + kLevel;
    for (int col = 0; col + kLeft < width; ++col) {
      const int ms = rowStart + col * kColumnMs;
      if (ms > kTrackEndMs) break;
      const int x = kLeft + col;
      // spectrogram, Hann window centred on the column, log frequency upwards
      const int64_t centre = MsToFrame(ms);
      for (int i = 0; i < kFft; ++i) {
        const int64_t f = centre - kFft / 2 + i;
        // Reads the samples as two interleaved channels and takes their mean.
        const float l = (f >= 0 && f < frames) ? audio.samples[size_t(f * 2)] : 0.0f;
        const float r = (f >= 0 && f < frames) ? audio.samples[size_t(f * 2 + 1)] : 0.0f;
        a[size_t(i)] = 0.5f * (l + r) * hann[size_t(i)];
      }
      Fft(a);
      for (int y = 0; y < kSpec; ++y) {
        // Log frequency axis: y = 0 is 20 kHz and the bottom row 30 Hz; each row is read from its
        // nearest bin, so 1 kHz gives bin 46 (1000 * 2048 / 44100 = 46.4), clamped to 1..1023.
        const float hz = minHz * std::pow(maxHz / minHz, float(kSpec - 1 - y) / float(kSpec - 1));
        const int bin = std::clamp(int(hz * kFft / 44100.0f + 0.5f), 1, kFft / 2 - 1);
        const float magnitude = std::abs(a[size_t(bin)]) * (4.0f / float(kFft));  // Hann halves the gain
        image.Set(x, ySpec + y, Heat(20.0f * std::log10(std::max(magnitude, 1e-6f))));
      }
      // the level the scenes read: whole band (grey) and 1 - 5 kHz (yellow), as a bar graph
      float bins[kSpectrumBins];
      WindowSpectrum(audio, centre, bins);
      const float all = BinMean(bins, 0, 510), mid = BinMean(bins, 23, 115);
      // A band mean of 0.01 fills the whole graph; heights are capped two pixels short of the top.
      const int hAll = std::min(kLevel - 2, int(all / 0.01f * float(kLevel)));
      const int hMid = std::min(kLevel - 2, int(mid / 0.01f * float(kLevel)));
      image.VLine(x, yLevel + kLevel - hAll, yLevel + kLevel, {110, 110, 130});
      image.Set(x, yLevel + kLevel - 1 - hMid, {250, 210, 60});
      image.Set(x, yLevel + kLevel - hMid, {250, 210, 60});
      // waveform: peak (dim) and RMS (bright) of the column, mirrored about the middle
      float peak = 0.0f;
      double square = 0.0;
      const int64_t f0 = MsToFrame(ms), f1 = std::min(frames, MsToFrame(ms + kColumnMs));
      for (int64_t f = f0; f < f1; ++f)
        for (int c = 0; c < 2; ++c) {
          const float s = audio.samples[size_t(f * 2 + c)];
          peak = std::max(peak, std::fabs(s));
          square += double(s) * double(s);
        }
      const float rms = f1 > f0 ? float(std::sqrt(square / double(2 * (f1 - f0)))) : 0.0f;
      const int mid0 = yWave + kWave / 2;
      // Peak and RMS scale to the half-height less one pixel, so a sample of 1.0 reaches the edge
      // of the waveform strip.
      const int hp = int(peak * float(kWave / 2 - 1)), hr = int(rms * float(kWave / 2 - 1));
      image.VLine(x, mid0 - hp, mid0 + hp + 1, {60, 110, 160});
      image.VLine(x, mid0 - hr, mid0 + hr + 1, {150, 210, 255});
    }
    // guides: 1 kHz and 5 kHz (the 1 - 5 kHz band tetras, medusas and the credits read), -1 dBFS
    for (float hz : {1000.0f, 5000.0f}) {
      // Inverts the frequency mapping above to place each guide on its spectrogram row.
      const int y = ySpec + kSpec - 1 - int(std::log(hz / minHz) / std::log(maxHz / minHz) * float(kSpec - 1));
      for (int x = kLeft; x < width; x += 6) image.HLine(x, x + 3, y, white, 0.6f);
      text.Draw(image, 4, y + 4, hz >= 1000.0f ? std::to_string(int(hz / 1000)) + " kHz" : "", 11, white);
    }
    // 0.891 is the amplitude of -1 dBFS (10^(-1/20)); the two dashed lines mark it above and below
    // the middle.
    const int clipY = int(0.891f * float(kWave / 2 - 1));
    for (int x = kLeft; x < width; x += 6) {
      image.HLine(x, x + 3, yWave + kWave / 2 - clipY, cueColour, 0.5f);
      image.HLine(x, x + 3, yWave + kWave / 2 + clipY, cueColour, 0.5f);
    }
    text.Draw(image, 4, yLevel + 14, "level", 11, white);
    text.Draw(image, 4, yWave + 14, "wave", 11, white);
    text.Draw(image, 4, yWave + kWave - 4, "-1 dB", 10, cueColour);
    // seconds
    for (int s = rowStart / 1000; s * 1000 <= rowStart + rowMs; s += 10) {
      const int x = kLeft + (s * 1000 - rowStart) / kColumnMs;
      if (x >= width) break;
      image.VLine(x, yWave + kWave, yWave + kWave + 6, grey);
      text.Draw(image, x + 2, yWave + kWave + 16, std::to_string(s) + " s", 10, grey);
    }
    // scene windows
    for (int i = 0; i < kSceneCount; ++i) {
      const SceneWindow& w = kSceneWindows[i];
      // Scene windows are clipped to the row's span, and ones entirely outside it are skipped.
      const int xa = kLeft + std::max(0, int(w.start) - rowStart) / kColumnMs;
      const int xb = kLeft + std::min(rowMs, int(w.end) - rowStart) / kColumnMs;
      if (xb <= kLeft || xa >= width) continue;
      image.Fill(xa, y0 + kLabels, xb, y0 + kLabels + kScenes, kSceneColours[i]);
      std::string label = w.name;
      if (w.band) label += "  bins " + std::to_string(w.band->first) + "-" + std::to_string(w.band->last);
      text.Draw(image, xa + 4, y0 + kLabels + 13, label, 11, {10, 10, 20});
    }
    // section starts (thin) and cues (red, labelled, with the measured onset offset)
    for (const Section& s : score.sections) {
      const int x = kLeft + (s.startMs - rowStart) / kColumnMs;
      if (x >= kLeft && x < width) image.VLine(x, ySpec, yWave + kWave, gridColour, 0.5f);
    }
    // labels go to the first of four lines where they do not run into the previous one
    int lineEnd[4] = {0, 0, 0, 0};
    for (const CueOnset& o : report.onsets) {
      const int x = kLeft + (o.ms - rowStart) / kColumnMs;
      if (x < kLeft || x >= width) continue;
      char label[96];
      std::snprintf(label, sizeof(label), "%d %s (%+d ms)", o.ms, o.name.c_str(), o.bestOffsetMs);
      int line = 0;
      while (line < 3 && lineEnd[line] > x) ++line;
      image.VLine(x, y0 + 4 + line * 16, yWave + kWave, cueColour, 0.8f);
      // Records where this label ends, plus a 6-pixel margin, for the next cue's choice of line.
      lineEnd[line] = x + 3 + text.Draw(image, x + 3, y0 + 14 + line * 16, label, 11, white) + 6;
    }
  }
  char title[160];
  std::snprintf(title, sizeof(title),
                "music.mp3: %.1f s, peak %.2f dBFS. Red: cues (onset offset measured). Grey: section starts. "
                "Level: mean of bins 0-510 (bars), 23-115 (yellow)",
                report.durationMs / 1000.0, 20.0 * std::log10(std::max(1e-9f, report.peak)));
  text.Draw(image, 4, image.height - 10, title, 12, white);
  return SavePng(image, path, error);
}

bool DrawCueSheet(const DecodedAudio& audio, const Report& report, const std::string& path, std::string* error) {
  // one panel per cue: the left channel from 100 ms before to 200 ms after, the +-10 ms band shaded
  constexpr int kPanelW = 300, kPanelH = 130, kColumns = 6;
  constexpr int kBeforeMs = 100, kAfterMs = 200;
  const int count = int(report.onsets.size());
  const int rows = (count + kColumns - 1) / kColumns;
  Drawing image(kColumns * kPanelW, rows * kPanelH);
  Text text;
  const int64_t frames = audio.Frames();
  for (int i = 0; i < count; ++i) {
    const CueOnset& o = report.onsets[size_t(i)];
    const int px = (i % kColumns) * kPanelW, py = (i / kColumns) * kPanelH;
    image.Fill(px + 1, py + 1, px + kPanelW - 1, py + kPanelH - 1, {14, 16, 24});
    // 300 ms over 300 pixels: one ms per pixel, the cue at x = 100 and the shaded band 10 pixels
    // either side.
    const float msPerPixel = float(kBeforeMs + kAfterMs) / float(kPanelW);
    const int cueX = px + int(float(kBeforeMs) / msPerPixel);
    image.Fill(cueX - int(10.0f / msPerPixel), py + 20, cueX + int(10.0f / msPerPixel) + 1, py + kPanelH - 2,
               {60, 30, 30});
    const int mid = py + 20 + (kPanelH - 22) / 2, half = (kPanelH - 24) / 2;
    for (int x = 0; x < kPanelW; ++x) {
      const double ms0 = o.ms - kBeforeMs + x * msPerPixel, ms1 = ms0 + msPerPixel;
      // lo and hi start at 0, so every column's line reaches the middle even where the samples all
      // have one sign.
      float lo = 0.0f, hi = 0.0f;
      for (int64_t f = MsToFrame(ms0); f < MsToFrame(ms1); ++f) {
        if (f < 0 || f >= frames) continue;
        const float s = audio.samples[size_t(f * 2)];
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
      image.VLine(px + x, mid - int(hi * float(half)), mid - int(lo * float(half)) + 1, {150, 210, 255});
    }
    image.VLine(cueX, py + 20, py + kPanelH - 2, {255, 80, 80});
    // The yellow line marks the measured best offset next to the red cue line; the label's x value
    // is the rise ratio.
    image.VLine(cueX + int(float(o.bestOffsetMs) / msPerPixel), py + 20, py + kPanelH - 2, {250, 210, 60}, 0.8f);
    char label[96];
    std::snprintf(label, sizeof(label), "%d %s  %+d ms  x%.0f", o.ms, o.name.c_str(), o.bestOffsetMs, o.rise);
    text.Draw(image, px + 6, py + 15, label, 11, {235, 235, 235});
  }
  return SavePng(image, path, error);
}

}  // namespace synth
