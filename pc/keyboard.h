#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>

#include "pc/memory.h"
#include "pc/regs.h"

namespace pc {

struct KeyCode {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

// The keyboard BIOS: the type-ahead buffer, the shift-state flags in the BIOS
// data area, and the typematic setting.
class KeyboardBios {
 public:
  static constexpr size_t kBufferKeys = 15;  // as the BIOS ring buffer holds

  explicit KeyboardBios(Memory& mem) : mem_(mem) {}

  // INT 16h. Function 00h on an empty buffer returns AX = 0 (the caller waits first).
  void call(Regs& r);

  // A key arrives; a full buffer drops it, as the BIOS does.
  void press(KeyCode key);
  bool has_key() const { return !buffer_.empty(); }
  bool full() const { return buffer_.size() >= kBufferKeys; }
  KeyCode take();

  uint8_t shift_flags() const { return mem_.byte(addr::kShiftFlags); }
  // Applies a change of the shift state: set, clear, then toggle bits.
  void change_shift(uint8_t set, uint8_t clear, uint8_t toggle);

  int typematic_rate() const { return rate_; }
  int typematic_delay() const { return delay_; }

 private:
  Memory& mem_;
  std::deque<KeyCode> buffer_;
  int rate_ = 0x0B;
  int delay_ = 1;
};

}  // namespace pc
