#pragma once
#include <cstdint>
#include <vector>

#include "host/api/audio.h"

namespace host::sdl {
struct Library;
}

namespace host::audio {

// The PC speaker on the host's audio device, opened at the first tone.
class SdlSpeaker final : public Audio {
 public:
  // enabled is false for KOB_SOUND=off: every tone is silent and instant.
  explicit SdlSpeaker(bool enabled);
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void tone(int freq_hz, double duration_ms) override;

  // How often a device was asked for: at most once per speaker.
  int open_attempts() const { return open_attempts_; }
  bool device_open() const { return device_ != 0; }

  static constexpr int kSampleRate = 48000;
  static constexpr int16_t kAmplitude = 8000;

 private:
  bool open_device();
  void close_device();
  // Waits until no more than `bytes` are left to play; false if the device stalled.
  bool wait_until_queued(uint32_t bytes, double max_ms);

  const sdl::Library* sdl_ = nullptr;
  bool enabled_;
  bool failed_ = false;
  int open_attempts_ = 0;
  uint32_t device_ = 0;
  int buffer_samples_ = 0;
  std::vector<int16_t> chunk_;
};

}  // namespace host::audio
