#pragma once
#include "platform/types.h"

namespace kob {

// Key codes as the program's 16-bit key word holds them: a character, or an
// extended key's scan code times 256 (F11 and F12 come out negative).
namespace key_code {
constexpr i16 kBackspace = 8;
constexpr i16 kTab = 9;
constexpr i16 kEnter = 13;
constexpr i16 kEsc = 27;
constexpr i16 kSpace = 32;
constexpr i16 kF1 = 0x3B00;
constexpr i16 kF10 = 0x4400;
constexpr i16 kHome = 0x4700;
constexpr i16 kUp = 0x4800;
constexpr i16 kPgUp = 0x4900;
constexpr i16 kEnd = 0x4F00;
constexpr i16 kDown = 0x5000;
constexpr i16 kPgDn = 0x5100;
constexpr i16 kF11 = i16(0x8500u);
constexpr i16 kF12 = i16(0x8600u);
}  // namespace key_code

}  // namespace kob
