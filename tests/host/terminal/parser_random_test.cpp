#include <gtest/gtest.h>

#include <random>

#include "parser_invariants.h"

namespace host::terminal {
namespace {

// A short, seeded run of what the fuzz target does at length: bytes drawn
// mostly from the alphabet of escape sequences, so that near-misses are common.
TEST(InputParserRandom, InvariantsHoldForRandomBytes) {
  std::mt19937 rng(20240611);
  const std::string alphabet = "\x1b[O;:?<>$^@~u0123456789ABCDHFMPQRSZmcyIaq\r\t\x7f\x03\xc3\xa9\xe2\x80";
  for (int run = 0; run < 3000; ++run) {
    std::vector<uint8_t> data(1 + rng() % 48);
    data[0] = uint8_t(rng());
    for (size_t i = 1; i < data.size(); ++i)
      data[i] = rng() % 8 ? uint8_t(alphabet[rng() % alphabet.size()]) : uint8_t(rng());
    std::string fault = test::check_parser_invariants(data.data(), data.size());
    ASSERT_EQ(fault, "") << testing::PrintToString(std::string(data.begin() + 1, data.end()))
                         << " options " << int(data[0]);
  }
}

// Inputs the fuzz target once broke the invariants with; the first byte
// picks the options (1 kitty, 2 stand-ins, 4 rxvt).
TEST(InputParserRandom, InvariantsHoldForWhatOnceBrokeThem) {
  const std::string cases[] = {
      // Too long, then broken off by a parameter byte after the intermediates.
      "\x1b\x1b[32" + std::string(70, '*') + "3333330326 96",
      // Too long and never ended: the key typed after the wait is not its final byte.
      "\x02\x1b[" + std::string(8, '=') + std::string(70, '9') + "======",
      // The same after SS3, and a long SS3 sequence that does end.
      std::string("\x00\x1bO", 3) + std::string(70, '1'),
      std::string("\x00\x1bO", 3) + std::string(70, '1') + "Ax",
      // rxvt: the '$' of a reply split from its final byte.
      "\x04\x1b[?2026;2$y",
  };
  for (const std::string& c : cases)
    EXPECT_EQ(test::check_parser_invariants(reinterpret_cast<const uint8_t*>(c.data()), c.size()), "")
        << testing::PrintToString(c);
}

}  // namespace
}  // namespace host::terminal
