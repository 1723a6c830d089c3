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

}  // namespace
}  // namespace host::terminal
