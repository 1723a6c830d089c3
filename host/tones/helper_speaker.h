#pragma once
#include <sys/types.h>

#include <string>

#include "host/api/audio.h"

namespace host::tones {

// The speaker played by a helper program (kob-tones): kob itself is linked
// whole for a fast start and holds no sound library; the helper, started at
// the first tone, holds it. Without the helper, or when it fails, tones are
// silent and instant, as on a host without sound.
class HelperSpeaker final : public Audio {
 public:
  // enabled is false for KOB_SOUND=off; helper is the helper program's path.
  HelperSpeaker(bool enabled, std::string helper);
  ~HelperSpeaker() override;
  HelperSpeaker(const HelperSpeaker&) = delete;
  HelperSpeaker& operator=(const HelperSpeaker&) = delete;

  void tone(int freq_hz, double duration_ms) override;

  // Whether the helper was started and still answers.
  bool running() const { return fd_ >= 0; }

 private:
  bool start();
  void give_up();

  bool enabled_;
  std::string helper_;
  bool failed_ = false;
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace host::tones
