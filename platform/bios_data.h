#pragma once
#include "host/api/input.h"
#include "pc/printer_port.h"
#include "platform/types.h"

namespace kob {

// Words of the BIOS data area that the program reads and writes with peek and poke.
namespace bios_data {
constexpr u16 kSegment = 0x40;
constexpr u16 kKeyboardFlags = 0x17;  // the shift-state byte, then the held-key byte
constexpr u16 kVideoMode = 0x49;
}  // namespace bios_data

// The residency marker: a word that tells a second start the program already runs.
// The printer status byte that printer_op returns.
namespace printer_status {
constexpr int kTimeOut = pc::PrinterPort::kTimeOut;
}  // namespace printer_status

namespace residency {
constexpr u16 kSegment = 0x45;
constexpr u16 kOffset = 0x45;
constexpr u16 kRunning = 69;
constexpr u16 kNotRunning = 2;
}  // namespace residency

// Bits of the shift-state byte, as shift_flags gives it.
namespace shift_bit {
constexpr i16 kRightShift = host::kRightShift;
constexpr i16 kLeftShift = host::kLeftShift;
constexpr i16 kCtrl = host::kCtrl;
constexpr i16 kAlt = host::kAlt;
constexpr i16 kCapsLock = host::kCapsLock;
constexpr i16 kInsert = host::kInsert;
}  // namespace shift_bit

}  // namespace kob
