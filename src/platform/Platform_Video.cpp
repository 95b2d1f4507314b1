/*
 * Wraps FFmpeg's demuxer, decoder and scaler behind two entry points. CVideoReader::Open builds a
 * State holding the FFmpeg objects for the best video stream and keeps it only when every step
 * succeeds. NextFrame then pulls packets, feeds the decoder and scales each decoded frame to
 * 32-bit BGRA, and Rewind seeks back and resets the decoder. PlatformVideoSound works on its own:
 * it opens the file again, decodes the best audio stream to the end and resamples it to
 * interleaved 16-bit stereo at kVideoSoundRate.
 */
#include "platform/Platform_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

// Owns the FFmpeg objects of an open reader; a partly built State from a failed Open is freed by
// the same destructor.
struct CVideoReader::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scale = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // Index of the chosen video stream within format->streams; packets of other streams are skipped.
  int stream = -1;
  bool sound = false;
  // Set once the end of input was reached and the decoder was sent the flush packet; the next
  // EAGAIN then means no frames remain.
  bool draining = false;
  // Seconds per timestamp unit of the video stream, e.g. a 1/90000 base gives about 0.0000111.
  double time_base = 0;

  ~State() {
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

CVideoReader::CVideoReader() = default;
CVideoReader::~CVideoReader() = default;

bool CVideoReader::Open(const std::string& path) {
  // Built locally and moved into state_ only on success; any early return frees it, and a reader
  // already open keeps its earlier file.
  auto s = std::make_unique<State>();
  if (avformat_open_input(&s->format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(s->format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s->stream < 0 || !decoder) return false;
  const AVStream* stream = s->format->streams[s->stream];
  s->codec = avcodec_alloc_context3(decoder);
  if (!s->codec || avcodec_parameters_to_context(s->codec, stream->codecpar) < 0) return false;
  if (avcodec_open2(s->codec, decoder, nullptr) < 0) return false;
  // Rejects sizes outside 1..16384 on either side, which also bounds the w*4 stride and the pixel
  // buffer NextFrame makes.
  if (s->codec->width <= 0 || s->codec->height <= 0 || s->codec->width > 16384 ||
      s->codec->height > 16384)
    return false;
  s->packet = av_packet_alloc();
  s->frame = av_frame_alloc();
  if (!s->packet || !s->frame) return false;
  s->time_base = av_q2d(stream->time_base);
  // Only records that an audio stream exists; sound is decoded separately by PlatformVideoSound.
  s->sound = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  state_ = std::move(s);
  return true;
}

bool CVideoReader::HasSound() const { return state_ && state_->sound; }
int CVideoReader::Width() const { return state_ ? state_->codec->width : 0; }
int CVideoReader::Height() const { return state_ ? state_->codec->height : 0; }

bool CVideoReader::NextFrame(std::vector<std::uint32_t>& pixels, double& seconds) {
  if (!state_) return false;
  State& s = *state_;
  for (;;) {
    // Each pass first asks the decoder for a frame; EAGAIN means it needs another packet, which is
    // read from the file while packets of other streams are skipped.
    const int got = avcodec_receive_frame(s.codec, s.frame);
    if (got == 0) break;
    if (got != AVERROR(EAGAIN)) return false;  // the end, or a fault
    if (s.draining) return false;
    int read = 0;
    while ((read = av_read_frame(s.format, s.packet)) >= 0 && s.packet->stream_index != s.stream)
      av_packet_unref(s.packet);
    // End of file: a null packet puts the decoder in drain mode so buffered frames still come out,
    // after which EAGAIN or end of stream ends the video.
    if (read < 0) {
      s.draining = true;
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    const int sent = avcodec_send_packet(s.codec, s.packet);
    av_packet_unref(s.packet);
    // EAGAIN from sending is tolerated; the loop then asks for a frame again.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
  }
  const int w = s.codec->width, h = s.codec->height;
  // A frame whose size differs from the size found at Open ends reading, since the pixel buffer
  // and strides are built for that size.
  if (s.frame->width != w || s.frame->height != h) {
    av_frame_unref(s.frame);
    return false;
  }
  // The cached context is reused while the source format and size match, and remade when they
  // change.
  s.scale = sws_getCachedContext(s.scale, w, h, static_cast<AVPixelFormat>(s.frame->format), w, h,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scale) {
    av_frame_unref(s.frame);
    return false;
  }
  pixels.resize(std::size_t(w) * std::size_t(h));
  // BGRA bytes are 0xAARRGGBB pixels on a little-endian machine.
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels.data()), nullptr, nullptr,
                             nullptr};
  int strides[4] = {w * 4, 0, 0, 0};
  sws_scale(s.scale, s.frame->data, s.frame->linesize, 0, h, planes, strides);
  // Example: a best-effort timestamp of 180000 with a 1/90000 time base gives 2.0 seconds; a
  // missing timestamp counts as 0 and negative results clamp to 0.
  const std::int64_t pts =
      s.frame->best_effort_timestamp != AV_NOPTS_VALUE ? s.frame->best_effort_timestamp : 0;
  seconds = std::max(0.0, double(pts) * s.time_base);
  av_frame_unref(s.frame);
  return true;
}

bool CVideoReader::Rewind() {
  if (!state_) return false;
  State& s = *state_;
  // Seeks to timestamp 0, backward to the nearest key frame, and flushes the decoder so no frame
  // from before the seek comes out; clearing draining lets NextFrame read again.
  if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(s.codec);
  s.draining = false;
  return true;
}

namespace {

// Frees what decoding a sound track holds, whatever way it ends.
struct RSoundDecoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resample = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~RSoundDecoder() {
    swr_free(&resample);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Converts the decoded frame and appends it; false past the limit.
bool Append(RSoundDecoder& d, std::vector<std::int16_t>& stereo, std::size_t limit) {
  // With frame null the input count is 0, so this asks the resampler for what it still holds; room
  // is an upper bound in sample frames, each two int16 values in stereo.
  const int room = swr_get_out_samples(d.resample, d.frame ? d.frame->nb_samples : 0);
  if (room < 0) return false;
  const std::size_t at = stereo.size();
  stereo.resize(at + std::size_t(room) * 2);
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(stereo.data() + at);
  const int made =
      swr_convert(d.resample, &out, room,
                  d.frame ? const_cast<const std::uint8_t**>(d.frame->extended_data) : nullptr,
                  d.frame ? d.frame->nb_samples : 0);
  // Shrinks back to the frames actually made; a negative result adds none.
  stereo.resize(at + std::size_t(std::max(0, made)) * 2);
  // Returns false once the total exceeds limit, which stops the decoding loop; the caller trims
  // afterwards.
  return made >= 0 && stereo.size() <= limit;
}

}  // namespace

bool PlatformVideoSound(const std::string& path, std::vector<std::int16_t>& stereo,
                        double max_seconds) {
  stereo.clear();
  RSoundDecoder d;
  if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(d.format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return false;
  d.codec = avcodec_alloc_context3(decoder);
  if (!d.codec || avcodec_parameters_to_context(d.codec, d.format->streams[index]->codecpar) < 0 ||
      avcodec_open2(d.codec, decoder, nullptr) < 0 || d.codec->sample_rate <= 0)
    return false;
  AVChannelLayout stereo_layout = AV_CHANNEL_LAYOUT_STEREO;
  // Converts whatever channel layout, sample format and rate the decoder gives to interleaved
  // signed 16-bit stereo at kVideoSoundRate.
  if (swr_alloc_set_opts2(&d.resample, &stereo_layout, AV_SAMPLE_FMT_S16, kVideoSoundRate,
                          &d.codec->ch_layout, d.codec->sample_fmt, d.codec->sample_rate, 0,
                          nullptr) < 0 ||
      swr_init(d.resample) < 0)
    return false;
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.packet || !d.frame) return false;
  // Limit in int16 values: 2.5 seconds gives 2.5 * 44100 = 110250 frames, so 220500 values; a
  // negative max_seconds gives 0, and then the first sample ends the loop and the result is empty.
  const std::size_t limit = std::size_t(std::max(0.0, max_seconds) * kVideoSoundRate) * 2;
  bool draining = false;
  for (;;) {
    const int got = avcodec_receive_frame(d.codec, d.frame);
    if (got == 0) {
      if (!Append(d, stereo, limit)) break;
      continue;
    }
    // After draining started, EAGAIN can no longer yield frames, so it ends the loop like the end
    // of the stream.
    if (got != AVERROR(EAGAIN) || draining) break;  // the end, or a damaged stream
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      draining = true;
      avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    // Packets of other streams are dropped; a send failure is ignored and decoding goes on with
    // the next packet.
    if (d.packet->stream_index == index) avcodec_send_packet(d.codec, d.packet);
    av_packet_unref(d.packet);
  }
  // What the resampler still holds.
  av_frame_free(&d.frame);
  // Freeing the frame leaves d.frame null, which makes Append flush the resampler's remaining
  // samples.
  Append(d, stereo, limit);
  // The last frame appended may overshoot limit; this trims to exactly limit values.
  if (stereo.size() > limit) stereo.resize(limit);
  // True only when at least one sample was produced.
  return !stereo.empty();
}
