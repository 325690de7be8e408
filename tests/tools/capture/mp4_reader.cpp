/*
 * Reads a media file with libavformat and decodes its best video stream and its best audio stream
 * into one Contents. A Decoder is opened for each kind, and what the container and decoders
 * declare is recorded first. Every packet then goes to its stream's decoder, and the decoded
 * frames are drained into pictures, as three planes with chroma at half width and height, and into
 * left and right float samples. After the last packet, each opened decoder is flushed with a null
 * packet so the frames it held back are drained too. The two ReadMp4 overloads differ only in
 * keeping planes or handing them to a callback.
 */
#include "mp4_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace mp4test {

// An empty luma plane, as in a picture kept only for its time, gives 0 instead of dividing by
// zero.
double Picture::MeanLuma() const {
  double sum = 0;
  for (uint8_t value : y) sum += value;
  return y.empty() ? 0.0 : sum / double(y.size());
}

namespace {

// stream keeps what av_find_best_stream returned, negative when there is none, and context stays
// null unless a codec was found; the destructor frees the context on every return path of Read.
struct Decoder {
  AVCodecContext* context = nullptr;
  int stream = -1;
  ~Decoder() { avcodec_free_context(&context); }
};

// Returns false when the type has no stream, when its codec has no decoder or when opening fails.
// pkt_timebase tells the decoder the stream's tick length, which best_effort_timestamp is counted
// in.
bool OpenDecoder(AVFormatContext* format, AVMediaType type, Decoder* decoder) {
  decoder->stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  if (decoder->stream < 0) return false;
  const AVCodecParameters* parameters = format->streams[decoder->stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return false;
  decoder->context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder->context, parameters);
  decoder->context->pkt_timebase = format->streams[decoder->stream]->time_base;
  return avcodec_open2(decoder->context, codec, nullptr) >= 0;
}

// Ticks to seconds, with a missing timestamp read as 0: 3000 ticks at a base of 1/90000 give
// 0.0333 s.
double Seconds(int64_t value, AVRational base) { return value == AV_NOPTS_VALUE ? 0.0 : double(value) * av_q2d(base); }

// Drops each row's stride padding so out holds exactly width x height bytes: at width 640 and
// stride 704, 64 bytes per row are skipped.
void CopyPlane(const uint8_t* data, int stride, int width, int height, std::vector<uint8_t>* out) {
  out->resize(size_t(width) * height);
  for (int row = 0; row < height; ++row) {
    std::memcpy(&(*out)[size_t(row) * width], data + size_t(row) * stride, size_t(width));
  }
}

Contents Read(const std::string& path, bool keepPictures, const std::function<void(const Picture&)>& look) {
  Contents c;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    c.error = "cannot open " + path;
    return c;
  }
  // Holds the address of format so avformat_close_input runs on every return once the open has
  // succeeded.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format, avformat_close_input);
  if (avformat_find_stream_info(format, nullptr) < 0) {
    c.error = "no stream information";
    return c;
  }
  // Counts every stream the container declares, decoded or not.
  c.streams = int(format->nb_streams);

  Decoder video, audio;
  if (OpenDecoder(format, AVMEDIA_TYPE_VIDEO, &video)) {
    const AVStream* stream = format->streams[video.stream];
    c.videoCodec = video.context->codec->name;
    c.width = video.context->width;
    c.height = video.context->height;
    const char* name = av_get_pix_fmt_name(video.context->pix_fmt);
    c.pixelFormat = name ? name : "";
    c.frameRate = av_q2d(stream->avg_frame_rate);
    c.videoDuration = Seconds(stream->duration, stream->time_base);
  }
  if (OpenDecoder(format, AVMEDIA_TYPE_AUDIO, &audio)) {
    const AVStream* stream = format->streams[audio.stream];
    c.audioCodec = audio.context->codec->name;
    c.sampleRate = audio.context->sample_rate;
    c.channels = audio.context->ch_layout.nb_channels;
    c.audioDuration = Seconds(stream->duration, stream->time_base);
  }

  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool audioStarted = false;
  // Takes every frame the decoder has ready and stops at the first negative return, when it needs
  // more input or has ended. It is only called for decoders whose context exists.
  auto drain = [&](Decoder& decoder) {
    while (avcodec_receive_frame(decoder.context, frame) >= 0) {
      const AVRational base = format->streams[decoder.stream]->time_base;
      if (decoder.stream == video.stream) {
        Picture picture;
        picture.time = Seconds(frame->best_effort_timestamp, base);
        // With neither keepPictures nor look, only the time is kept and the planes stay empty.
        if (keepPictures || look) {
          CopyPlane(frame->data[0], frame->linesize[0], frame->width, frame->height, &picture.y);
          CopyPlane(frame->data[1], frame->linesize[1], frame->width / 2, frame->height / 2, &picture.u);
          CopyPlane(frame->data[2], frame->linesize[2], frame->width / 2, frame->height / 2, &picture.v);
        }
        if (look) {
          look(picture);
          // After look has seen the planes, they are dropped and only the time is stored.
          picture = Picture{picture.time, {}, {}, {}};
        }
        c.pictures.push_back(std::move(picture));
      } else {
        // audioStart is the time of the first decoded audio frame, so any cut the container asks
        // for shows here.
        if (!audioStarted) {
          audioStarted = true;
          c.audioStart = Seconds(frame->best_effort_timestamp, base);
        }
        // the AAC decoder gives planar floats
        const float* l = reinterpret_cast<const float*>(frame->extended_data[0]);
        // For a mono track, both channels read the one plane.
        const float* r = reinterpret_cast<const float*>(frame->extended_data[frame->ch_layout.nb_channels > 1 ? 1 : 0]);
        c.left.insert(c.left.end(), l, l + frame->nb_samples);
        c.right.insert(c.right.end(), r, r + frame->nb_samples);
      }
      av_frame_unref(frame);
    }
  };
  // Packets of other streams, or of a stream whose decoder did not open, are skipped; a packet the
  // decoder refuses is dropped without draining.
  while (av_read_frame(format, packet) >= 0) {
    Decoder* decoder = packet->stream_index == video.stream   ? &video
                       : packet->stream_index == audio.stream ? &audio
                                                              : nullptr;
    if (decoder && decoder->context && avcodec_send_packet(decoder->context, packet) >= 0) drain(*decoder);
    av_packet_unref(packet);
  }
  // A null packet puts the decoder in draining mode so its held-back frames come out.
  for (Decoder* decoder : {&video, &audio}) {
    if (!decoder->context) continue;
    avcodec_send_packet(decoder->context, nullptr);
    drain(*decoder);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  return c;
}

}  // namespace

Contents ReadMp4(const std::string& path, bool keepPictures) { return Read(path, keepPictures, nullptr); }

Contents ReadMp4(const std::string& path, const std::function<void(const Picture&)>& look) {
  return Read(path, false, look);
}

// Reads the planes as yuv420p of the given size, converts them from limited-range BT.709 to
// full-range RGB with neutral brightness, contrast and saturation (1 << 16 is 1.0 in 16.16), then
// stores them bottom row first.
Image ToImage(const Picture& picture, int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);  // rows top to bottom
  SwsContext* converter = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGB24,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(converter, sws_getCoefficients(SWS_CS_ITU709), 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                           0, 1 << 16, 1 << 16);
  const uint8_t* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
  const int strides[3] = {width, width / 2, width / 2};
  uint8_t* out[1] = {rgb.data()};
  const int outStride[1] = {width * 3};
  sws_scale(converter, planes, strides, 0, height, out, outStride);
  sws_freeContext(converter);
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Image row y takes RGB row height - 1 - y: at height 360, row 0 takes row 359.
      const uint8_t* p = &rgb[(size_t(height - 1 - y) * width + x) * 3];
      image.Set(x, y, Pixel{p[0], p[1], p[2], 255});
    }
  }
  return image;
}

}  // namespace mp4test
