#pragma once
#include <cstdint>
#include <vector>

#include "host/api/input.h"

namespace host::terminal {

// The Linux virtual console: the only terminal that lets a program ask for
// the keyboard's shift state (modifiers produce no bytes there), and which
// must be asked, as it tells no changes itself.
class LinuxConsole {
 public:
  // How often to look at the shift state while waiting for input.
  static constexpr int kPollMs = 20;

  // Whether fd is a virtual console that answers the shift-state query. The
  // state it is in now is the starting point: keys already held are no change.
  bool open(int fd);
  bool available() const { return fd_ >= 0; }

  // Looks at the shift state and appends what changed since the last look;
  // false (and nothing appended) when our console is not the one in front.
  bool poll_shift(std::vector<InputEvent>& out);
  // The modifiers held at the last look, as a terminal's Mod bits, for key
  // sequences that carry none.
  uint8_t mods() const;

 private:
  // The held modifiers and Caps Lock state as BIOS shift-state bits, or -1
  // when our console is not the one in front.
  int shift_bits() const;

  int fd_ = -1;
  int vt_ = 0;  // our console's number
  uint8_t bits_ = 0;
};

// Each changed bit as a Shift event of its own, so that two keys changed
// between two looks count as two changes.
void append_shift_changes(uint8_t before, uint8_t after, std::vector<InputEvent>& out);

// BIOS shift-state bits as a terminal's Mod bits.
uint8_t mods_of_shift_bits(uint8_t bits);

}  // namespace host::terminal
