// synth: renders the demo's soundtrack from the score and encodes it to MP3, and checks an MP3
// against the cue table (peak level, the onsets at the cues, the spectrum each scene reads),
// drawing a spectrogram with the scene windows and cues marked.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "analysis.h"
#include "cues.h"
#include "dsp.h"
#include "mixer.h"
#include "mp3.h"
#include "number_args.h"
#include "score.h"

namespace {

// Printed for --help, and also whenever main ends with code 2, such as for an unknown command or a
// missing required option.
void PrintHelp() {
  std::puts(
      "usage: synth render --config <config.txt> --out <music.mp3> [--from <ms> --length <ms>]\n"
      "       synth check  --config <config.txt> --mp3 <music.mp3> [--spectrogram <png>] [--cue-sheet <png>]\n"
      "       synth plan   --config <config.txt>\n"
      "\n"
      "render  composes the score on the cue table (scene windows, the fixed hits and the event\n"
      "        starts of the config source), mixes it at 44.1 kHz stereo and encodes it with LAME\n"
      "        at 192 kbit/s. With --from/--length only that excerpt is rendered (notes that\n"
      "        start before it are left out), for cheap determinism checks.\n"
      "check   decodes an MP3 and reports its length, peak level, the energy rise at every cue\n"
      "        and the spectrum level in the bins each scene reads; optionally draws the\n"
      "        spectrogram with scene windows and cues, and close-ups of the waveform at each cue.\n"
      "plan    prints the sections: the cue that opens each, its beats and tempo.");
}

struct Args {
  std::string command, config, out, mp3, spectrogram, cueSheet;
  // Both stay -1 unless given; Render renders an excerpt only when from >= 0 and length > 0.
  long from = -1, length = -1;
};

// False for a command line it cannot take; a number that is not one stops the tool with one line
// and exit code 2.
bool Parse(int argc, char** argv, Args* a) {
  if (argc < 2) return false;
  a->command = argv[1];
  std::string problem;
  for (int i = 2; i < argc; ++i) {
    const std::string key = argv[i];
    // Every option takes a value, so an option given as the last argument rejects the whole
    // command line.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (key == "--config") a->config = value;
    else if (key == "--out") a->out = value;
    else if (key == "--mp3") a->mp3 = value;
    else if (key == "--spectrogram") a->spectrogram = value;
    else if (key == "--cue-sheet") a->cueSheet = value;
    else if (key == "--from" || key == "--length") {
      // an excerpt lies within the track: 0..180000 ms, at least 1 ms long
      const long low = key == "--from" ? 0 : 1;
      if (!args::ParseWhole(key, value, low, 180000, key == "--from" ? &a->from : &a->length, &problem)) {
        args::FailCommandLine("synth", problem);
      }
    } else return false;
  }
  // Only --config is required here; main, Render and Check check the command and the options each
  // command needs.
  return !a->config.empty();
}

bool LoadCues(const std::string& path, synth::CueTable* table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "synth: cannot read %s\n", path.c_str());
    return false;
  }
  // The file is read whole and unconverted, then parsed from text.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!synth::CueTable::FromConfigText(text, table, &error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Elapsed steady-clock time in seconds since since.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PrintPlan(const synth::Score& score) {
  // One row per section under this header, then the total note count.
  std::printf("%-28s %-14s %9s %9s %6s %8s\n", "cue", "section", "start ms", "end ms", "beats", "BPM");
  for (const synth::Section& s : score.sections)
    std::printf("%-28s %-14s %9d %9d %6d %8.2f\n", s.cue.c_str(), s.role.c_str(), s.startMs, s.endMs, s.beats,
                s.Bpm());
  std::printf("%zu notes\n", score.notes.size());
}

int Render(const Args& a, const synth::CueTable& cues) {
  // A missing --out returns 2, which makes main print the help.
  if (a.out.empty()) return 2;
  // The clock starts before Compose, so the reported times include composing the score.
  const auto start = std::chrono::steady_clock::now();
  const synth::Score score = synth::Compose(cues);

  synth::RenderRange range;
  if (a.from >= 0 && a.length > 0) {
    range.firstSample = synth::MsToSample(double(a.from));
    range.sampleCount = synth::MsToSample(double(a.length));
  } else {
    // Without an excerpt the whole track is rendered and its last 1.5 s is faded; an excerpt gets
    // no fade.
    range.sampleCount = synth::MsToSample(synth::kTrackEndMs);
    range.fadeOutSamples = synth::MsToSample(1500.0);  // only the reverb's last tail is faded
  }
  std::printf("synth: %zu notes in %zu sections, rendering %.1f s\n", score.notes.size(), score.sections.size(),
              double(range.sampleCount) / synth::kSampleRate);
  synth::RenderStats stats;
  const std::vector<float> mix = synth::RenderMix(score.notes, synth::CueGates(score), range, &stats, [](double done) {
    // Each progress line starts with \r, so it overwrites the previous one in the terminal.
    std::printf("\rsynth: mixing %3d %%", int(done * 100.0 + 0.5));
    std::fflush(stdout);
  });
  const double mixSeconds = Seconds(start);
  std::printf("\rsynth: mixed in %.1f s, peak %.3f before the limiter (at %.0f ms), %.3f after (deepest gain "
              "%.3f), %d voices at most\n",
              mixSeconds, stats.peakBeforeLimiter, stats.peakBeforeLimiterMs, stats.peakAfterLimiter,
              stats.deepestGainReduction, stats.mostVoices);

  std::string error;
  // An empty result marks a failed encode, with the reason in error.
  const std::vector<uint8_t> mp3 = synth::EncodeMp3(mix, 192, &error);
  if (mp3.empty()) {
    std::fprintf(stderr, "synth: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(a.out, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  // Checking the stream after the write catches both a file that could not be opened and a failed
  // write.
  if (!out) {
    std::fprintf(stderr, "synth: cannot write %s\n", a.out.c_str());
    return 1;
  }
  std::printf("synth: encoded in %.1f s, %zu bytes -> %s (%.1f s in all)\n", Seconds(start) - mixSeconds, mp3.size(),
              a.out.c_str(), Seconds(start));
  return 0;
}

int Check(const Args& a, const synth::CueTable& cues) {
  if (a.mp3.empty()) return 2;
  synth::DecodedAudio audio;
  std::string error;
  if (!synth::DecodeMp3(a.mp3, &audio, &error)) {
    std::fprintf(stderr, "synth: %s\n", error.c_str());
    return 1;
  }
  // The score is used only by DrawSpectrogram below.
  const synth::Score score = synth::Compose(cues);
  const synth::Report report = synth::Analyse(audio, cues);
  // The report is printed before any picture is drawn, so a failed drawing still leaves the report
  // on screen; the exit code is then 1.
  synth::PrintReport(report);
  if (!a.spectrogram.empty() && !synth::DrawSpectrogram(audio, score, report, a.spectrogram, &error)) {
    std::fprintf(stderr, "synth: %s\n", error.c_str());
    return 1;
  }
  if (!a.cueSheet.empty() && !synth::DrawCueSheet(audio, report, a.cueSheet, &error)) {
    std::fprintf(stderr, "synth: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --help is checked before Parse, so it works without --config.
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    PrintHelp();
    return 0;
  }
  Args args;
  if (!Parse(argc, argv, &args)) {
    PrintHelp();
    return 2;
  }
  synth::CueTable cues;
  // The cues are loaded before the command is dispatched, so even plan needs a readable config.
  if (!LoadCues(args.config, &cues)) return 1;
  // result stays 2 for an unrecognised command, which leads to the help below.
  int result = 2;
  if (args.command == "render") result = Render(args, cues);
  else if (args.command == "check") result = Check(args, cues);
  else if (args.command == "plan") {
    PrintPlan(synth::Compose(cues));
    result = 0;
  }
  if (result == 2) PrintHelp();
  return result;
}
