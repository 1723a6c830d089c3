#include "host/common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::common {
namespace {

// Every code point a length ends with, and the next, writes and reads back.
TEST(Utf8, EachLengthRoundTrips) {
  const std::pair<char32_t, int> cases[] = {{0, 1},        {0x7F, 1},     {0x80, 2},     {0x7FF, 2},
                                            {0x800, 3},    {0xFFFF, 3},   {0x10000, 4},  {0x10FFFF, 4}};
  for (auto [cp, len] : cases) {
    char b[4];
    ASSERT_EQ(append_utf8(cp, b), len) << uint32_t(cp);
    std::string_view s(b, size_t(len));
    size_t i = 0;
    EXPECT_EQ(next_code_point(s, i), int32_t(cp)) << uint32_t(cp);
    EXPECT_EQ(i, size_t(len));
    EXPECT_FALSE(utf8_cut_short(s, 0));
  }
}

// A bad sequence costs one byte, so decoding resumes at what follows.
TEST(Utf8, InvalidSequencesCostOneByte) {
  const char* cases[] = {
      "\x80",              // a lone continuation byte
      "\xC0\x81",          // overlong ASCII
      "\xE0\x80\x80",      // overlong three-byte
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF8\x88\x80\x80",  // no such lead
      "\xC3\x41",          // broken off by ASCII ('A')
      "\xE2\x82",          // cut off by the end
  };
  for (const char* c : cases) {
    std::string s(c);
    size_t i = 0;
    EXPECT_EQ(next_code_point(s, i), -1) << s;
    EXPECT_EQ(i, 1u) << s;
  }
}

TEST(Utf8, CutShortOnlyWhileValidSoFar) {
  EXPECT_TRUE(utf8_cut_short("\xE2\x82", 0));
  EXPECT_TRUE(utf8_cut_short("a\xF0", 1));
  EXPECT_FALSE(utf8_cut_short("\xE2" "A", 0));  // can no longer complete
  EXPECT_FALSE(utf8_cut_short("\xC0", 0));      // leads nothing
  EXPECT_FALSE(utf8_cut_short("a", 0));
}

TEST(Utf8, Cp437TextBecomesUtf8) {
  EXPECT_EQ(cp437_to_utf8("CAF\x90.TXT"), "CAF\xC3\x89.TXT");
  EXPECT_EQ(cp437_to_utf8(std::string("\x01\x00\xDB", 3)), std::string("\x01\x00\xE2\x96\x88", 5));
  EXPECT_EQ(cp437_to_utf8(""), "");
}

}  // namespace
}  // namespace host::common
