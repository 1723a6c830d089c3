#include "host/common/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host::common {
namespace {

TEST(Cp437, GlyphsOfTheWholeCodePage) {
  const std::pair<uint8_t, char32_t> glyphs[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x7F, U'⌂'},
      {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'}, {0xD9, U'┘'}, {0xC4, U'─'}, {0xB3, U'│'}, {0x82, U'é'},
      {0xB0, U'░'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFF, 0x00A0}, {'A', U'A'},
  };
  for (auto [b, cp] : glyphs) EXPECT_EQ(cp437_glyph(b), cp) << int(b);
  // All 256 are printable and distinct, apart from the blank at 0x00 and 0x20.
  std::vector<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t cp = cp437_glyph(uint8_t(b));
    EXPECT_GE(cp, 0x20u) << b;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), cp), 0) << b;
    seen.push_back(cp);
  }
}

// Text keeps the control range as ASCII; the upper half has the same
// characters as the screen, and every byte comes back from its character.
TEST(Cp437, TextAndItsWayBack) {
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp437_to_unicode(uint8_t(b));
    if (b < 0x80) EXPECT_EQ(cp, char32_t(b)) << b;
    else EXPECT_EQ(cp, cp437_glyph(uint8_t(b))) << b;
    EXPECT_EQ(unicode_to_cp437(cp), b) << b;
  }
  for (char32_t missing : {U'€', U'☺', char32_t(0x10FFFF)}) EXPECT_EQ(unicode_to_cp437(missing), -1);
}

}  // namespace
}  // namespace host::common
