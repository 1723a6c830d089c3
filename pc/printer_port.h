#pragma once
#include <cstdint>

namespace pc {

// LPT1 as the BIOS sees it: always ready.
struct PrinterPort {
  static constexpr uint8_t kSelected = 0x10;
  static constexpr uint8_t kNotBusy = 0x80;
  uint8_t status = kSelected | kNotBusy;
};

}  // namespace pc
