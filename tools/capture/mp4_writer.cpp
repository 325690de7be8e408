#include "mp4_writer.h"

#include "aac_track.h"
#include "content_digest.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace capture {

struct Mp4Writer::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  SwsContext* converter = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  AacTrack sound;
  ContentDigest digest;
  std::string path, placeholder;  // the file, and the room its content record fills at the end
  int64_t videoPts = 0;
  bool open = false;
  StepTimes* times = nullptr;

  ~State() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avcodec_free_context(&video);
    sws_freeContext(converter);
    av_frame_free(&picture);
    av_packet_free(&packet);
  }
};

Mp4Writer::Mp4Writer() : state_(new State) {}
Mp4Writer::~Mp4Writer() = default;

bool Mp4Writer::Open(const std::string& path, const VideoFormat& f, std::string* error) {
  State& s = *state_;
  av_log_set_level(AV_LOG_WARNING);  // the encoders' statistics are not for the viewer
  int result = avformat_alloc_output_context2(&s.format, nullptr, "mp4", path.c_str());
  if (result < 0) return Fail(error, "no MP4 muxer in this FFmpeg", result);

  // --- H.264, yuv420p, constant quality, a keyframe (and so a fragment) every second ---
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) return Fail(error, "this FFmpeg has no H.264 encoder");
  s.video = avcodec_alloc_context3(h264);
  const AVRational rate = av_d2q(f.fps, 1000000);
  s.video->width = f.width;
  s.video->height = f.height;
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  s.video->time_base = av_inv_q(rate);
  s.video->framerate = rate;
  s.video->gop_size = std::max(1, int(std::lround(f.fps)));
  s.video->color_range = AVCOL_RANGE_MPEG;
  s.video->colorspace = AVCOL_SPC_BT709;
  s.video->color_primaries = AVCOL_PRI_BT709;
  s.video->color_trc = AVCOL_TRC_BT709;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", f.preset.c_str(), 0);
  av_dict_set_int(&options, "crf", f.quality, 0);
  if (f.encoderThreads > 0) av_dict_set_int(&options, "threads", f.encoderThreads, 0);
  result = avcodec_open2(s.video, h264, &options);
  av_dict_free(&options);
  if (result < 0) return Fail(error, "cannot start the H.264 encoder", result);

  // --- Streams: the video's, then the sound's ---
  s.videoStream = avformat_new_stream(s.format, nullptr);
  if (!s.videoStream) return Fail(error, "out of memory");
  avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
  s.videoStream->time_base = s.video->time_base;
  s.videoStream->avg_frame_rate = rate;
  if (!s.sound.Open(s.format, f.sampleRate, error)) return false;
  s.sound.DigestInto(&s.digest);

  // --- Frames handed to the encoder ---
  s.picture = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.picture || !s.packet) return Fail(error, "out of memory");
  s.picture->format = AV_PIX_FMT_YUV420P;
  s.picture->width = f.width;
  s.picture->height = f.height;
  if (av_frame_get_buffer(s.picture, 0) < 0) return Fail(error, "out of memory");
  // GL's full-range RGB into BT.709 limited-range YUV, the colours players assume for video
  s.converter = sws_getContext(f.width, f.height, AV_PIX_FMT_BGRA, f.width, f.height, AV_PIX_FMT_YUV420P,
                               SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!s.converter) return Fail(error, "no colour conversion from BGRA to yuv420p");
  sws_setColorspaceDetails(s.converter, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);

  // --- The file ---
  result = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return Fail(error, "cannot create " + path, result);
  s.format->flags |= AVFMT_FLAG_FLUSH_PACKETS;  // a finished fragment goes to disk at once
  AVDictionary* muxing = nullptr;
  const std::string flags = std::string(kMovFlags) + kOwnKeysFlag;
  if (!f.segment.empty()) av_dict_set(&s.format->metadata, kSegmentKey, f.segment.c_str(), 0);
  s.path = path;
  s.placeholder = ContentPlaceholder(ContentRecordRoom(std::max<int64_t>(f.frames, 1), f.fps, f.sampleRate));
  av_dict_set(&s.format->metadata, kContentKey, s.placeholder.c_str(), 0);
  av_dict_set(&muxing, "movflags", flags.c_str(), 0);
  result = avformat_write_header(s.format, &muxing);
  av_dict_free(&muxing);
  if (result < 0) return Fail(error, "cannot write the MP4 header", result);
  s.open = true;
  return true;
}

bool Mp4Writer::AddVideoFrame(const uint8_t* bgra, int stride, std::string* error) {
  State& s = *state_;
  int result = av_frame_make_writable(s.picture);
  if (result < 0) return Fail(error, "out of memory", result);
  // GL's rows run bottom to top: start at the last row and step backwards
  const uint8_t* rows[1] = {bgra + size_t(s.video->height - 1) * size_t(stride)};
  const int strides[1] = {-stride};
  {
    StepTimes::Scope converting(s.times, StepTimes::kConvert);
    sws_scale(s.converter, rows, strides, 0, s.video->height, s.picture->data, s.picture->linesize);
  }
  s.picture->pts = s.videoPts++;
  return EncodeInto(s.format, s.video, s.videoStream, s.packet, s.picture, error, s.times, &s.digest);
}

bool Mp4Writer::AddAudio(const int16_t* frames, int count, std::string* error) {
  return state_->sound.Add(frames, count, error);
}

bool Mp4Writer::Finish(std::string* error) {
  State& s = *state_;
  if (!s.open) return Fail(error, "the file is not open");
  s.open = false;
  // the sound's short last frame first: it ends where the pictures end
  bool ok = s.sound.Finish(error);
  ok = ok && EncodeInto(s.format, s.video, s.videoStream, s.packet, nullptr, error, s.times, &s.digest);
  int result = ok ? av_write_trailer(s.format) : 0;
  if (result < 0) ok = Fail(error, "cannot finish the file", result);
  // a full disk may show only when the last buffered bytes go out
  result = avio_closep(&s.format->pb);
  if (result < 0 && ok) ok = Fail(error, "cannot close the file", result);
  std::string record = s.digest.Format();
  if (ok && !FillRoom(&record, s.placeholder.size())) ok = Fail(error, "the content record outgrew its room");
  ok = ok && WriteContentRecord(s.path, s.placeholder, record, error);
  // after a failure the encoders may still hold frames that will never be written
  if (!ok) av_log_set_level(AV_LOG_ERROR);
  return ok;
}

void Mp4Writer::Close() {
  State& s = *state_;
  s.open = false;
  if (s.format && s.format->pb) avio_closep(&s.format->pb);
  av_log_set_level(AV_LOG_ERROR);  // the encoders still hold frames that will never be written
}

uint64_t Mp4Writer::VideoFramesAdded() const { return uint64_t(state_->videoPts); }

void Mp4Writer::TimeInto(StepTimes* times) {
  state_->times = times;
  state_->sound.TimeInto(times);
}

}  // namespace capture
