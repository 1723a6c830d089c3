#pragma once
#include <cstdint>

namespace pc {

// The registers a BIOS or driver call reads and writes.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool zero = false;   // ZF on return
  bool carry = false;  // CF on return

  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
};

}  // namespace pc
