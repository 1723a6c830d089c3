#pragma once
#include "host/api/audio.h"

namespace host::audio {

// The PC speaker on the host's audio device, opened at the first tone.
class SdlSpeaker final : public Audio {
 public:
  // enabled is false for KOB_SOUND=off: every tone is silent and instant.
  explicit SdlSpeaker(bool enabled);
  ~SdlSpeaker() override;
  void tone(int freq_hz, double duration_ms) override;

 private:
  bool enabled_;
};

}  // namespace host::audio
