// Reading video files frame by frame (FFmpeg's libraries): the splash
// screens' videos. Frames come as 0xAARRGGBB pixels, rows top down, each
// with the time it is due from the start of the video.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The whole sound track of a video file as 16-bit stereo samples
// (interleaved) at kVideoSoundRate, cut at max_seconds; false when the file
// has no sound that can be decoded.
inline constexpr int kVideoSoundRate = 44100;
bool PlatformVideoSound(const std::string& path, std::vector<std::int16_t>& stereo,
                        double max_seconds);

class CVideoReader {
 public:
  CVideoReader();
  ~CVideoReader();
  CVideoReader(const CVideoReader&) = delete;
  CVideoReader& operator=(const CVideoReader&) = delete;

  // False when the file is not a video that can be decoded.
  bool Open(const std::string& path);
  // Whether the file also holds sound.
  bool HasSound() const;
  int Width() const;
  int Height() const;
  // The next frame and its time in seconds; false at the end of the video
  // (or on a damaged stream, which ends it).
  bool NextFrame(std::vector<std::uint32_t>& pixels, double& seconds);
  // Back to the first frame; false when the file cannot seek.
  bool Rewind();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
