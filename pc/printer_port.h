#pragma once
#include <cstdint>

namespace pc {

// LPT1 as the BIOS sees it: ready, or, with no printer behind it, timed out.
struct PrinterPort {
  static constexpr uint8_t kTimeOut = 0x01;
  static constexpr uint8_t kIoError = 0x08;
  static constexpr uint8_t kSelected = 0x10;
  static constexpr uint8_t kNotBusy = 0x80;
  static constexpr uint8_t kReady = kSelected | kNotBusy;
  static constexpr uint8_t kAbsent = kTimeOut | kIoError;
  uint8_t status = kReady;
};

}  // namespace pc
