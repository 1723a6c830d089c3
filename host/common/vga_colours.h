#pragma once
#include <cstdint>

namespace host::common {

// The 16 colours of the VGA text modes as 0xRRGGBB, in the PC's order
// (blue, green, red, intensity); brown is dark yellow with half its green.
inline constexpr uint32_t kVgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace host::common
