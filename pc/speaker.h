#pragma once
#include <cstdint>
#include <optional>

namespace pc {

// Timer 2 and port 61h: the speaker sounds while it is on. The length of a
// tone is the number of "on" operations issued while it sounded.
class Speaker {
 public:
  struct Tone {
    int freq = 0;
    uint32_t ops = 0;
  };

  // A frequency of 18 Hz or less changes nothing (the divisor would not fit).
  // Returns the tone that a change of frequency ended, if any.
  std::optional<Tone> on(int freq);
  // Returns the tone that sounded until now, if any.
  std::optional<Tone> off();
  bool sounding() const { return on_; }

 private:
  bool on_ = false;
  Tone current_;
};

}  // namespace pc
