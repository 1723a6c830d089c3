/*
 * Queues arriving keys and serves INT 16h from that queue, with the scan code in AH and the
 * character in AL.
 */
#include "pc/keyboard.h"

namespace pc {

void KeyboardBios::press(KeyCode key) {
  if (buffer_.size() < kBufferKeys) buffer_.push_back(key);
}

KeyCode KeyboardBios::take() {
  if (buffer_.empty()) return {};
  KeyCode k = buffer_.front();
  buffer_.pop_front();
  return k;
}

void KeyboardBios::change_shift(uint8_t set, uint8_t clear, uint8_t toggle) {
  uint8_t flags = shift_flags();
  // Toggle comes last, so a bit both set and toggled ends at 0.
  flags = uint8_t(((flags | set) & ~clear) ^ toggle);
  mem_.set_byte(addr::kShiftFlags, flags);
}

void KeyboardBios::call(Regs& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      KeyCode k = take();
      r.ax = uint16_t(k.scan << 8 | k.ch);
      break;
    }
    case 0x01:
    case 0x11:
      // Peeking leaves the key queued; with none waiting, ZF is set and AX is unchanged.
      r.zero = buffer_.empty();
      if (!buffer_.empty()) r.ax = uint16_t(buffer_.front().scan << 8 | buffer_.front().ch);
      break;
    case 0x02:
      r.set_al(shift_flags());
      break;
    case 0x03:
      if (r.al() == 0x05) {
        rate_ = r.bl() & 0x1F;
        delay_ = r.bh() & 0x03;
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
