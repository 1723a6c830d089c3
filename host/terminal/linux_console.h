#pragma once
#include <cstdint>

namespace host::terminal {

// The Linux virtual console: the only terminal that lets a program ask for
// the keyboard's shift state (modifiers produce no bytes there).
class LinuxConsole {
 public:
  // Whether fd is a virtual console that answers the shift-state query.
  bool open(int fd);
  bool available() const { return fd_ >= 0; }
  // The held modifiers and Caps Lock state as BIOS shift-state bits, or -1
  // when our console is not the one in front.
  int shift_bits() const;

 private:
  int fd_ = -1;
  int vt_ = 0;  // our console's number
};

}  // namespace host::terminal
