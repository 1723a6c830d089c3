/*
 * Repeated on calls at one frequency lengthen the current tone; a new frequency or off ends it and
 * hands it back.
 */
#include "pc/speaker.h"

namespace pc {

std::optional<Speaker::Tone> Speaker::on(int freq) {
  if (freq <= 18) return std::nullopt;
  std::optional<Tone> ended;
  if (on_ && current_.freq != freq) ended = current_;
  if (!on_ || current_.freq != freq) current_ = Tone{freq, 0};
  on_ = true;
  ++current_.ops;
  return ended;
}

std::optional<Speaker::Tone> Speaker::off() {
  if (!on_) return std::nullopt;
  on_ = false;
  return current_;
}

}  // namespace pc
