#pragma once
#include <cstdint>

namespace kob {

// The program works in the 16- and 32-bit integers of the machine it was written for.
using i16 = int16_t;
using u16 = uint16_t;
using i32 = int32_t;
using u32 = uint32_t;
using u8 = uint8_t;

}  // namespace kob
