#pragma once

namespace host {

class Audio {
 public:
  virtual ~Audio() = default;
  // A square wave of freq_hz for about duration_ms; returns when it has sounded
  // (at once when there is nothing to hear).
  virtual void tone(int freq_hz, double duration_ms) = 0;
};

}  // namespace host
