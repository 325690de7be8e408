/*
 * Joins the segment files of one capture into one MP4 without encoding the video again. ReadPart
 * opens each part, reads every packet through a ContentCheck against the part's digest and counts
 * its frames and first presentation time. CheckParts puts the parts in order and
 * EncodingDifference requires identical codec parameters. After entering the release folder and
 * matching its hashes, JoinMain reopens each part in that order and copies its video packets into
 * JoinedFile with times moved onto the whole stretch's frame grid, encoding the music beside them
 * up to each packet's decode time. VerifyMain and BuildIdMain reuse the same reading and segment
 * record to check files without writing.
 */
#include "join.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "aac_track.h"
#include "build_id.h"
#include "capture_plan.h"
#include "content_digest.h"
#include "core/fixed_steps.h"
#include "mp4_writer.h"
#include "music/music_system.h"
#include "number_args.h"
#include "progress.h"
#include "segments.h"

namespace capture {

namespace {

namespace fs = std::filesystem;

constexpr int kFallbackSampleRate = 44100;  // the silent track's, as the capture writes it
constexpr int kAudioChunk = 4096;           // music frames read at a time

// --- Options ---

struct JoinOptions {
  std::string release;
  std::string out;
  std::vector<std::string> parts;
};

void PrintJoinHelp() {
  std::puts(
      "usage: capture --join OUT PART... [--release DIR]\n"
      "\n"
      "Joins the segments of one capture (capture --segment K/N, every K of the same N) into the\n"
      "MP4 file OUT: their video is copied without encoding it again, one segment after the other,\n"
      "and the soundtrack of the whole stretch is encoded once from the release's music. The parts\n"
      "may be given in any order. Parts that are not of one capture (another mode, rate, quality,\n"
      "stretch or release), a segment missing or given twice, a part cut short, or one whose\n"
      "samples are not the ones its content digest was written with (capture --verify) are\n"
      "refused with one line saying which, and nothing is written.\n"
      "\n"
      "  --release DIR   release folder whose music is encoded (default: this build's)\n"
      "\n"
      "Exit status: 0 joined, 1 refused or failed, 2 bad options.");
}

// argv[1] is the mode, so the scan starts at 2. Arguments are taken left to right, so an unknown
// option before --help is refused, while --help before it prints the help. A lone "-" counts as a
// file name, since only arguments longer than one character are taken as options.
bool ParseJoin(int argc, char** argv, const std::string& release, JoinOptions* o, bool* help,
               std::string* problem) {
  *help = false;
  o->release = release;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    }
    if (arg == "--release") {
      if (i + 1 >= argc) {
        *problem = "--release needs a value";
        return false;
      }
      o->release = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      *problem = "'" + arg + "' is not an option of --join (see --join --help)";
      return false;
    } else {
      files.push_back(arg);
    }
  }
  // The first file is OUT, so at least two are needed: OUT and one part.
  if (files.size() < 2) {
    *problem = "--join needs the output file and at least one part: capture --join OUT PART...";
    return false;
  }
  o->out = files[0];
  o->parts.assign(files.begin() + 1, files.end());
  return true;
}

// --- Reading the parts ---

// A part opened for reading: what it says about itself and how its video was encoded.
struct Input {
  Part part;             // named as given
  std::string fullPath;  // the file, wherever the join's working folder is
  // Owned here: Close and the destructor free it, which is why copying is deleted.
  AVFormatContext* format = nullptr;
  int stream = -1;
  // ReadPart sets this to INT64_MAX first and keeps the smallest pts seen.
  int64_t firstPts = 0;  // its earliest presentation time, in the stream's time base
  // Counts the audio packets read, one per packet.
  int64_t audioSamples = 0;

  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() { Close(); }
  void Close() {
    if (format) avformat_close_input(&format);
  }
  // Valid only after a successful OpenInput, which sets both format and stream.
  const AVStream* Video() const { return format->streams[stream]; }
};

bool OpenInput(const std::string& path, Input* in, std::string* problem) {
  // Closing first lets JoinMain reopen a part to read it again from its start without leaking the
  // earlier context.
  in->Close();
  int result = avformat_open_input(&in->format, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    *problem = "cannot read " + path + ": " + AvError(result);
    return false;
  }
  result = avformat_find_stream_info(in->format, nullptr);
  in->stream = av_find_best_stream(in->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // A failed stream probe and a file with no video stream are both reported as holding no video.
  if (result < 0 || in->stream < 0) {
    *problem = path + " holds no video";
    return false;
  }
  return true;
}

// Opens a part and reads it through: its segment record, its frames and where they start, every
// sample checked against the file's content digest. False, naming the file and the first sample
// that differs, when the file holds anything but what it was written with.
bool ReadPart(const std::string& path, Input* in, std::string* problem) {
  if (!OpenInput(path, in, problem)) return false;
  in->part.path = path;
  in->fullPath = fs::absolute(path).lexically_normal().string();
  const AVDictionaryEntry* record = av_dict_get(in->format->metadata, kSegmentKey, nullptr, 0);
  // A missing or unreadable segment record does not refuse the part here; VerifyMain then skips
  // its frame count check.
  in->part.hasInfo = record && ParseSegmentInfo(record->value, &in->part.info);
  const AVDictionaryEntry* content = av_dict_get(in->format->metadata, kContentKey, nullptr, 0);
  ContentRecord digest;
  if (!content) {
    *problem = path + " has no content digest: it cannot show that its samples are the ones it was written with";
    return false;
  }
  if (!ParseContentRecord(content->value, &digest, problem)) {
    *problem = path + ": " + *problem;
    return false;
  }
  const int audio = av_find_best_stream(in->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ContentCheck check(digest);
  AVPacket* packet = av_packet_alloc();
  in->part.frames = 0;
  in->audioSamples = 0;
  in->firstPts = INT64_MAX;
  bool same = true;
  // The loop stops at the first sample that differs, or when reading ends; a read error ends it as
  // end of file does, and check.Finish gives the verdict.
  while (same && av_read_frame(in->format, packet) >= 0) {
    if (packet->stream_index == in->stream) {
      ++in->part.frames;
      // Packets without a pts are still counted and digested, but they do not move firstPts.
      if (packet->pts != AV_NOPTS_VALUE) in->firstPts = std::min(in->firstPts, packet->pts);
      same = check.Add(Track::kVideo, packet->data, size_t(packet->size), problem);
    } else if (packet->stream_index == audio) {
      ++in->audioSamples;
      same = check.Add(Track::kAudio, packet->data, size_t(packet->size), problem);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (!same || !check.Finish(problem)) {
    *problem = path + ": " + *problem;
    return false;
  }
  // Frames that all lack a pts leave the sentinel in place; such a part cannot be shifted onto the
  // grid.
  if (in->part.frames > 0 && in->firstPts == INT64_MAX) {
    *problem = path + " has video without presentation times";
    return false;
  }
  return true;
}

// Packets copy from one part to the next only when every part was encoded alike: the same
// codec, picture and stream parameters (the H.264 sequence and picture headers byte for byte).
std::string EncodingDifference(const Input& a, const Input& b) {
  const AVCodecParameters* x = a.Video()->codecpar;
  const AVCodecParameters* y = b.Video()->codecpar;
  // The extradata sizes are compared before memcmp, so memcmp never reads past the shorter block.
  // The time bases must match because every packet goes into one stream that keeps the first
  // part's time base.
  const bool same = x->codec_id == y->codec_id && x->width == y->width && x->height == y->height &&
                    x->format == y->format && x->extradata_size == y->extradata_size &&
                    (x->extradata_size == 0 || std::memcmp(x->extradata, y->extradata, size_t(x->extradata_size)) == 0) &&
                    av_cmp_q(a.Video()->time_base, b.Video()->time_base) == 0;
  return same ? "" : b.part.path + "'s video is not encoded as " + a.part.path + "'s: they cannot be copied into one stream";
}

// --- Writing the joined file ---

// The joined MP4: a video stream that takes copied packets, and an AAC track encoded here as the
// capture encodes it (the same encoder, rate and frames), so the sound is a whole capture's.
class JoinedFile {
 public:
  // Covers the failure paths: after Finish, avio_closep has already set pb to null, so only the
  // context is freed.
  ~JoinedFile() {
    if (format_) {
      if (format_->pb) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }

  bool Open(const std::string& path, const AVStream* source, double fps, int64_t frames, int sampleRate,
            std::string* error) {
    int result = avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
    if (result < 0) return Fail(error, "no MP4 muxer in this FFmpeg", result);
    // --- the video stream: the parts' parameters, their time base ---
    video_ = avformat_new_stream(format_, nullptr);
    if (!video_ || avcodec_parameters_copy(video_->codecpar, source->codecpar) < 0) return Fail(error, "out of memory");
    // Clearing the tag lets the MP4 muxer choose its own tag instead of the input's.
    video_->codecpar->codec_tag = 0;
    video_->time_base = source->time_base;
    // For 60 fps this gives 60/1. AddVideo counts packet times in frames of 1/rate_.
    rate_ = av_d2q(fps, 1000000);  // as the capture's encoder counts its frames
    video_->avg_frame_rate = rate_;

    // --- AAC stereo at the music's own rate ---
    if (!sound_.Open(format_, sampleRate, error)) return false;
    sound_.DigestInto(&digest_);

    // --- the file, with room for its content record ---
    result = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return Fail(error, "cannot create " + path, result);
    // Set only once the file exists on disk, so that JoinMain removes OUT only when this run
    // created it.
    created_ = true;
    path_ = path;
    // The placeholder goes into the metadata before the header is written, so the file holds that
    // many bytes, which Finish overwrites with the real record padded to the same length.
    placeholder_ = ContentPlaceholder(ContentRecordRoom(frames, fps, sampleRate));
    av_dict_set(&format_->metadata, kContentKey, placeholder_.c_str(), 0);
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", (std::string(kMovFlags) + kOwnKeysFlag).c_str(), 0);
    result = avformat_write_header(format_, &muxing);
    av_dict_free(&muxing);
    if (result < 0) return Fail(error, "cannot write the MP4 header", result);
    return true;
  }

  // A copied packet whose times are grid frames counted from the stretch's first frame.
  bool AddVideo(AVPacket* packet, int64_t pts, int64_t dts, std::string* error) {
    // AddVideo reads video_->time_base after the header has been written, so it follows whatever
    // base the muxer settled on. At 60 fps in a 1/15360 base, frame 3 becomes 768, with a duration
    // of 256.
    const AVRational frame = av_inv_q(rate_);
    packet->pts = av_rescale_q(pts, frame, video_->time_base);
    packet->dts = av_rescale_q(dts, frame, video_->time_base);
    packet->duration = av_rescale_q(1, frame, video_->time_base);
    packet->stream_index = video_->index;
    // The byte position of the part's file means nothing in the joined one.
    packet->pos = -1;
    // The digest must be taken before the write, because av_interleaved_write_frame takes over the
    // packet's data and resets the packet.
    DigestPacket(&digest_, video_, packet);
    const int result = av_interleaved_write_frame(format_, packet);
    if (result < 0) return Fail(error, "cannot write the file", result);
    return true;
  }

  // Interleaved 16-bit stereo, continuing the audio track.
  bool AddAudio(const int16_t* frames, int count, std::string* error) { return sound_.Add(frames, count, error); }

  // The order is fixed: the last sound, then the trailer, then closing the file, and only then the
  // content record written into the closed file where the placeholder lies.
  bool Finish(std::string* error) {
    // the sound ends where the pictures end, as in a whole capture
    if (!sound_.Finish(error)) return false;
    int result = av_write_trailer(format_);
    if (result < 0) return Fail(error, "cannot finish the file", result);
    result = avio_closep(&format_->pb);
    if (result < 0) return Fail(error, "cannot close the file", result);
    std::string record = digest_.Format();
    // A record longer than the reserved room cannot be written without moving the file's bytes, so
    // it fails.
    if (!FillRoom(&record, placeholder_.size())) return Fail(error, "the content record outgrew its room");
    return WriteContentRecord(path_, placeholder_, record, error);
  }

  bool Created() const { return created_; }

 private:
  AVFormatContext* format_ = nullptr;
  AVStream* video_ = nullptr;
  AacTrack sound_;
  ContentDigest digest_;
  std::string path_, placeholder_;  // the file, and the room its content record fills at the end
  AVRational rate_{0, 1};
  bool created_ = false;
};

// The music of the stretch up to music frame `until`, from where the track got to.
bool FeedMusic(JoinedFile* file, int64_t until, int64_t* next, std::string* error) {
  // Room for kAudioChunk stereo frames, which is 8192 int16 values.
  std::vector<int16_t> chunk(size_t(kAudioChunk) * 2);
  while (*next < until) {
    // From next = 0 to until = 10000 this reads 4096, 4096 and then 1808 frames.
    const int count = int(std::min<int64_t>(kAudioChunk, until - *next));
    // Frames are read by their absolute index, so each stretch hears its own music wherever its
    // part starts.
    MusicSystem::ReadFrames(*next, count, chunk.data());
    if (!file->AddAudio(chunk.data(), count, error)) return false;
    *next += count;
  }
  return true;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  // weakly_canonical also works for an OUT that does not exist yet, and it resolves "." and ".."
  // and symbolic links, so "./a.mp4" and "a.mp4" match.
  return fs::weakly_canonical(fs::absolute(a), ec) == fs::weakly_canonical(fs::absolute(b), ec);
}

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "capture: cannot join: %s\n", problem.c_str());
  return 1;
}

}  // namespace

int JoinMain(int argc, char** argv, const std::string& defaultRelease, const OutputCheck& outputAllowed) {
  // --- Parse ---
  JoinOptions o;
  bool help = false;
  std::string problem;
  if (!ParseJoin(argc, argv, defaultRelease, &o, &help, &problem)) {
    std::fprintf(stderr, "capture: %s\n", problem.c_str());
    return args::kExitBadCommandLine;
  }
  if (help) {
    PrintJoinHelp();
    return 0;
  }
  for (const std::string& part : o.parts) {
    // Checked before anything is opened, so a clash is caught before the output could overwrite a
    // part.
    if (SamePath(part, o.out)) {
      std::fprintf(stderr, "capture: --join would write over its own part %s\n", part.c_str());
      return args::kExitBadCommandLine;
    }
  }
  if (!outputAllowed(o.out, o.release, &problem)) {
    std::fprintf(stderr, "capture: %s\n", problem.c_str());
    return args::kExitBadCommandLine;
  }
  // Made absolute before the chdir below; afterwards a relative OUT would resolve inside the
  // release folder. The parts' fullPath is fixed in ReadPart for the same reason.
  o.out = fs::absolute(o.out).lexically_normal().string();

  // --- Read every part through and check that they make one stretch ---
  // (a damaged part's decoding errors are said in the one line that refuses it)
  av_log_set_level(AV_LOG_QUIET);
  std::vector<Input> inputs(o.parts.size());
  std::vector<Part> parts;
  for (size_t i = 0; i < o.parts.size(); ++i) {
    if (!ReadPart(o.parts[i], &inputs[i], &problem)) return Refuse(problem);
    parts.push_back(inputs[i].part);
  }
  // From here on, FFmpeg's errors are printed again.
  av_log_set_level(AV_LOG_ERROR);
  std::vector<size_t> order;
  // order indexes inputs in the sequence CheckParts returns. order[0] is copied first, and its
  // settings and encoding stand for every part.
  problem = CheckParts(parts, &order);
  if (!problem.empty()) return Refuse(problem);
  for (size_t i = 1; i < order.size(); ++i) {
    problem = EncodingDifference(inputs[order[0]], inputs[order[i]]);
    if (!problem.empty()) return Refuse(problem);
  }
  const SegmentInfo& settings = parts[order[0]].info;
  const Plan whole = MakePlan(settings.fps, settings.from, settings.to);

  // --- The music, from the release the parts were rendered from ---
  if (chdir(o.release.c_str()) != 0) {
    std::fprintf(stderr, "capture: cannot enter the release folder %s\n", o.release.c_str());
    return 1;
  }
  // The release's config and music must hash as the build recorded in the first part's segment
  // record, or the soundtrack would not be the one the parts were rendered with.
  if (ConfigHash(".") != settings.build.config || MusicHash(".") != settings.build.music) {
    return Refuse("the parts were rendered from another config.dat or music than " + o.release + "'s");
  }
  MusicSystem::UseOfflineClock(true);
  MusicSystem::Init();
  MusicSystem::Load("music.mp3");
  int sampleRate = MusicSystem::SampleRate();
  // A rate of 0 means no music was loaded. The join goes on at the silent track's rate instead of
  // refusing.
  if (sampleRate == 0) {
    std::fprintf(stderr, "capture: no music could be read from data/music.mp3; the audio track is silent\n");
    sampleRate = kFallbackSampleRate;
  }

  // --- Copy the video part after part, encode the sound beside it ---
  JoinedFile file;
  // A failed Open leaves ok false, which skips the copy loop and reaches the one failure report
  // below, where Created decides whether OUT is removed.
  bool ok = file.Open(o.out, inputs[order[0]].Video(), settings.fps, whole.Count(), sampleRate, &problem);
  const AVRational frame = av_inv_q(av_d2q(settings.fps, 1000000));
  // The audio track covers the music frames from whole.first to whole.end, converted at the
  // music's rate.
  const int64_t audioEnd = AudioFrameOf(whole.end, settings.fps, sampleRate);
  int64_t audioNext = AudioFrameOf(whole.first, settings.fps, sampleRate);
  Progress progress("join", whole.Count());
  int64_t copied = 0;
  AVPacket* packet = av_packet_alloc();
  for (size_t i = 0; ok && i < order.size(); ++i) {
    Input& in = inputs[order[i]];
    // back to the start of the part: its frames were counted already
    ok = OpenInput(in.fullPath, &in, &problem);
    if (!ok) break;
    const AVRational base = in.Video()->time_base;
    const int64_t first = av_rescale_q(in.firstPts, base, frame);
    // For a part whose info.first is 300 in a stretch that starts at 0, with firstPts worth 2
    // frames, a packet at frame 2 lands at 2 - 2 + 300 = 300.
    const int64_t offset = in.part.info.first - whole.first;  // the part's first frame in the joined file
    while (ok && av_read_frame(in.format, packet) >= 0) {
      if (packet->stream_index == in.stream) {
        const int64_t pts = av_rescale_q(packet->pts, base, frame) - first + offset;
        const int64_t dts =
            (packet->dts == AV_NOPTS_VALUE ? av_rescale_q(packet->pts, base, frame) : av_rescale_q(packet->dts, base, frame)) -
            first + offset;
        // the sound of the frames decoded so far goes in first, as a whole capture interleaves it
        const int64_t heard = std::clamp<int64_t>(whole.first + dts + 1, whole.first, whole.end);
        ok = FeedMusic(&file, AudioFrameOf(heard, settings.fps, sampleRate), &audioNext, &problem) &&
             file.AddVideo(packet, pts, dts, &problem);
        // Only video packets count toward copied, which the report gives as the frames joined.
        progress.Update(++copied);
      }
      av_packet_unref(packet);
    }
    in.Close();
  }
  av_packet_free(&packet);
  // After the last picture, the music runs on to the stretch's end before the file is finished.
  ok = ok && FeedMusic(&file, audioEnd, &audioNext, &problem) && file.Finish(&problem);
  progress.Finish(copied);
  // The music is released on success and on failure alike.
  MusicSystem::Release();
  if (!ok) {
    std::fprintf(stderr, "capture: joining into %s failed: %s\n", o.out.c_str(), problem.c_str());
    if (file.Created()) std::remove(o.out.c_str());
    return 1;
  }

  // --- Report ---
  std::error_code ec;
  const double megabytes = double(fs::file_size(o.out, ec)) / 1e6;
  std::fprintf(stderr, "capture: joined %zu segments, %lld frames (%.2f s) with the sound of %u..%u ms, %.1f MB; %s\n",
               order.size(), (long long)copied, double(copied) / settings.fps, FrameGrid::TimeOf(whole.first, settings.fps),
               FrameGrid::TimeOf(whole.end, settings.fps), megabytes, o.out.c_str());
  return 0;
}

// Every file is read and reported even after one fails; the exit status is 1 if any file fails.
int VerifyMain(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::puts(
          "usage: capture --verify FILE...\n"
          "\n"
          "Reads each capture, part (capture --segment) or joined file through and checks every\n"
          "video and audio sample against the content digest the file was written with; a part\n"
          "must also hold every frame of its segment. One line a file: \"FILE: ok, ...\" or what\n"
          "is wrong, naming the first sample that differs.\n"
          "\n"
          "Exit status: 0 every file whole, 1 not, 2 bad options.");
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "capture: '%s' is not an option of --verify (see --verify --help)\n", arg.c_str());
      return args::kExitBadCommandLine;
    }
    files.push_back(arg);
  }
  if (files.empty()) {
    std::fprintf(stderr, "capture: --verify needs at least one file: capture --verify FILE...\n");
    return args::kExitBadCommandLine;
  }
  av_log_set_level(AV_LOG_QUIET);  // a cut file's reading errors are said in the file's line
  bool whole = true;
  for (const std::string& path : files) {
    Input in;
    std::string problem;
    bool ok = ReadPart(path, &in, &problem);
    const SegmentInfo& info = in.part.info;
    // A part must hold every frame of its segment: one recorded as frames 600 to 1200 must hold
    // 600.
    if (ok && in.part.hasInfo && in.part.frames != info.end - info.first) {
      problem = path + " holds " + std::to_string(in.part.frames) + " frames where segment " + std::to_string(info.k) +
                "/" + std::to_string(info.n) + " has " + std::to_string(info.end - info.first) + " (a capture cut short?)";
      ok = false;
    }
    if (ok) {
      const std::string what = in.part.hasInfo ? "segment " + std::to_string(info.k) + "/" + std::to_string(info.n) + ", "
                                               : std::string();
      // Without a record, the stream's average frame rate is used; a rate of 0 prints a duration
      // of 0 rather than dividing by it.
      const double fps = in.part.hasInfo ? info.fps : av_q2d(in.Video()->avg_frame_rate);
      std::printf("%s: ok, %s%lld frames (%.2f s) and %lld audio samples as its content digest says\n", path.c_str(),
                  what.c_str(), (long long)in.part.frames, fps > 0 ? double(in.part.frames) / fps : 0.0,
                  (long long)in.audioSamples);
    } else {
      std::printf("%s\n", problem.c_str());
    }
    whole = whole && ok;
  }
  return whole ? 0 : 1;
}

// Three modes: --like compares this build with another machine's line, PART... reports the build
// of each segment file, and with neither the release's own build line is printed.
int BuildIdMain(int argc, char** argv, const std::string& defaultRelease) {
  std::string release = defaultRelease, like;
  bool hasLike = false, machine = false;
  std::vector<std::string> parts;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::puts(
          "usage: capture --build-id [--release DIR] [--like ID [--progress=machine] | PART...]\n"
          "\n"
          "What the capture renders by and from, hashed: the release's config.dat, its music, its\n"
          "other data files and this program, as one line (config=H music=H data=H program=H).\n"
          "\n"
          "  --like ID       compares this build with the line ID (another machine's): prints \"the\n"
          "                  same build\" or \"another build: its ... differs\", naming what differs;\n"
          "                  with --progress=machine as an event for a program: \"event=build same=1\"\n"
          "                  or \"event=build same=0 why=its ... differs\"\n"
          "  PART...         for each segment file (capture --segment) one line: the file, the\n"
          "                  machine it was captured on and whether by this build, tab-separated\n"
          "  --release DIR   the release folder (default: this build's)\n"
          "\n"
          "Exit status: 0 the same build (every part's), 1 another, 2 bad options.");
      return 0;
    }
    if (arg == "--progress=machine") {
      machine = true;
      continue;
    }
    if (arg == "--release" || arg == "--like") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "capture: %s needs a value\n", arg.c_str());
        return args::kExitBadCommandLine;
      }
      (arg == "--release" ? release : like) = argv[++i];
      hasLike = hasLike || arg == "--like";
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "capture: '%s' is not an option of --build-id (see --build-id --help)\n", arg.c_str());
      return args::kExitBadCommandLine;
    } else {
      parts.push_back(arg);
    }
  }
  // --like and parts are two different comparisons, so giving both is refused.
  if (hasLike && !parts.empty()) {
    std::fprintf(stderr, "capture: --build-id compares with --like or with parts, not both\n");
    return args::kExitBadCommandLine;
  }
  BuildId theirs;
  if (hasLike && !ParseBuildId(like, &theirs)) {
    std::fprintf(stderr, "capture: --like takes a line of capture --build-id, not '%s'\n", like.c_str());
    return args::kExitBadCommandLine;
  }
  // The hashes of the release folder and of this program are what every comparison below is
  // against.
  const BuildId ours = BuildOf(release);
  if (hasLike) {
    const std::string difference = BuildDifference(ours, theirs);
    if (machine) {
      std::printf("%s\n", FormatEvent("build", {{"same", difference.empty() ? "1" : "0"}}, difference).c_str());
    } else {
      std::printf("%s\n", difference.empty() ? "the same build" : ("another build: " + difference).c_str());
    }
    return difference.empty() ? 0 : 1;
  }
  if (parts.empty()) {
    std::printf("%s\n", FormatBuildId(ours).c_str());
    return 0;
  }
  av_log_set_level(AV_LOG_ERROR);
  bool same = true;
  for (const std::string& path : parts) {
    AVFormatContext* format = nullptr;
    std::string host = "?", how;
    const int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (result < 0) {
      how = "unreadable: " + AvError(result);
    } else {
      const AVDictionaryEntry* record = av_dict_get(format->metadata, kSegmentKey, nullptr, 0);
      SegmentInfo info;
      // Unreadable files and files without a segment record keep the host "?" and make the exit
      // status 1, since their line is not "the same build".
      if (!record || !ParseSegmentInfo(record->value, &info)) {
        how = "no segment record";
      } else {
        host = info.host;
        const std::string difference = BuildDifference(info.build, ours);
        how = difference.empty() ? "the same build" : "another build: " + difference;
      }
      avformat_close_input(&format);
    }
    // same holds only while every part's line reads exactly "the same build".
    same = same && how == "the same build";
    std::printf("%s\t%s\t%s\n", path.c_str(), host.c_str(), how.c_str());
  }
  return same ? 0 : 1;
}

}  // namespace capture
