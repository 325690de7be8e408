/*
 * Encodes 16-bit interleaved stereo into AAC packets muxed into an FFmpeg output, and holds the
 * shared helpers for error text, digesting packets and the send-receive-write loop. Open must run
 * first: it sets up the encoder (planar float, two channels, one tick per sample), adds the stream
 * and allocates one frame and one packet reused for every call. Add converts samples into left_
 * and right_ and passes each whole encoder frame to EncodePending, which copies it into the frame,
 * trims the buffers, stamps the pts and calls EncodeInto. Finish encodes the remainder as a short
 * frame, then drains the encoder with a null frame.
 */
#include "aac_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

#include "content_digest.h"
#include "mp4_writer.h"

namespace capture {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// A zero code adds no FFmpeg text, so Fail(error, "out of memory") leaves just "out of memory".
bool Fail(std::string* error, const std::string& what, int code) {
  *error = code ? what + ": " + AvError(code) : what;
  return false;
}

void DigestPacket(ContentDigest* digest, const AVStream* stream, const AVPacket* packet) {
  const AVCodecParameters* p = stream->codecpar;
  if (p->codec_type != AVMEDIA_TYPE_VIDEO) {
    digest->Add(Track::kAudio, packet->data, size_t(packet->size));
  } else if (p->codec_id == AV_CODEC_ID_H264 && p->extradata_size > 0 && p->extradata[0] != 1) {
    // H.264 in start-code form (x264's): the muxer stores each NAL unit behind its length
    digest->AddStartCoded(packet->data, size_t(packet->size));
  } else {
    digest->Add(Track::kVideo, packet->data, size_t(packet->size));
  }
}

bool EncodeInto(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVPacket* packet,
                const AVFrame* frame, std::string* error, StepTimes* times, ContentDigest* digest) {
  int result = 0;
  {
    StepTimes::Scope encoding(times, StepTimes::kEncode);
    result = avcodec_send_frame(codec, frame);
  }
  if (result < 0) return Fail(error, "encoding failed", result);
  for (;;) {
    {
      StepTimes::Scope encoding(times, StepTimes::kEncode);
      result = avcodec_receive_packet(codec, packet);
    }
    // EAGAIN means the encoder wants more input and EOF means a drain is complete; both end the
    // loop as success.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail(error, "encoding failed", result);
    // Timestamps leave the encoder in its time base and are converted to the stream's, which the
    // muxer may have changed.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The digest is taken before the write because the write takes over the packet's data.
    if (digest) DigestPacket(digest, stream, packet);
    {
      StepTimes::Scope writing(times, StepTimes::kWrite);
      result = av_interleaved_write_frame(format, packet);  // takes the packet's data
    }
    if (result < 0) return Fail(error, "cannot write the file", result);
    // the muxer does not pass on a failed write of a fragment it flushed: ask the file itself
    if (format->pb && format->pb->error < 0) return Fail(error, "cannot write the file", format->pb->error);
  }
}

// The FFmpeg free functions accept null pointers, so this also works after an Open that failed
// partway.
AacTrack::~AacTrack() {
  avcodec_free_context(&codec_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
}

bool AacTrack::Open(AVFormatContext* format, int sampleRate, std::string* error) {
  format_ = format;
  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac) return Fail(error, "this FFmpeg has no AAC encoder");
  codec_ = avcodec_alloc_context3(aac);
  if (!codec_) return Fail(error, "out of memory");
  codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec_->sample_rate = sampleRate;
  av_channel_layout_default(&codec_->ch_layout, 2);
  codec_->bit_rate = kAudioBitRate;
  // With a time base of 1/sampleRate, each pts counts samples, which is how EncodePending advances
  // pts_.
  codec_->time_base = AVRational{1, sampleRate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int result = avcodec_open2(codec_, aac, nullptr);
  if (result < 0) return Fail(error, "cannot start the AAC encoder", result);
  stream_ = avformat_new_stream(format, nullptr);
  if (!stream_) return Fail(error, "out of memory");
  // Copied after avcodec_open2 so the stream gets the extradata and frame size that opening the
  // encoder produced.
  avcodec_parameters_from_context(stream_->codecpar, codec_);
  stream_->time_base = codec_->time_base;
  sound_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!sound_ || !packet_) return Fail(error, "out of memory");
  sound_->format = AV_SAMPLE_FMT_FLTP;
  sound_->nb_samples = codec_->frame_size;
  sound_->sample_rate = sampleRate;
  av_channel_layout_copy(&sound_->ch_layout, &codec_->ch_layout);
  // The buffers are sized for a whole frame_size, so a shorter last frame fits in them too.
  if (av_frame_get_buffer(sound_, 0) < 0) return Fail(error, "out of memory");
  return true;
}

bool AacTrack::Add(const int16_t* frames, int count, std::string* error) {
  // count is stereo frames, so frames holds 2 * count values; dividing by 32768 maps -32768..32767
  // to -1..just under 1.
  for (int i = 0; i < count; ++i) {
    left_.push_back(float(frames[2 * i]) / 32768.0f);
    right_.push_back(float(frames[2 * i + 1]) / 32768.0f);
  }
  // With a frame_size of 1024 and 2500 samples buffered, two frames are encoded and 452 samples
  // wait for the next call.
  while (int(left_.size()) >= codec_->frame_size) {
    if (!EncodePending(codec_->frame_size, error)) return false;
  }
  return true;
}

bool AacTrack::Finish(std::string* error) {
  // the AAC encoder takes a short last frame
  if (!left_.empty() && !EncodePending(int(left_.size()), error)) return false;
  return EncodeInto(format_, codec_, stream_, packet_, nullptr, error, times_, digest_);
}

bool AacTrack::EncodePending(int samples, std::string* error) {
  // The encoder may still hold a reference to the previous frame's buffers, so they are made
  // writable before being overwritten.
  const int result = av_frame_make_writable(sound_);
  if (result < 0) return Fail(error, "out of memory", result);
  // Set on every call because only the last frame is short; all others use frame_size.
  sound_->nb_samples = samples;
  std::copy_n(left_.begin(), samples, reinterpret_cast<float*>(sound_->data[0]));
  std::copy_n(right_.begin(), samples, reinterpret_cast<float*>(sound_->data[1]));
  // Both channels are trimmed by the same count, so left_ and right_ always stay the same length.
  left_.erase(left_.begin(), left_.begin() + samples);
  right_.erase(right_.begin(), right_.begin() + samples);
  // After three frames of 1024 samples, pts_ is 3072.
  sound_->pts = pts_;
  pts_ += samples;
  return EncodeInto(format_, codec_, stream_, packet_, sound_, error, times_, digest_);
}

}  // namespace capture
