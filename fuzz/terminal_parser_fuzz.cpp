// Fuzz target for the terminal input parser. With clang it is a libFuzzer
// target; otherwise a driver that runs the given files, or random inputs for
// a number of seconds (default 10): fuzz_terminal_parser [seconds | files...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "host/terminal/parser_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = host::terminal::test::check_parser_invariants(data, size);
  if (!fault.empty()) {
    fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    abort();
  }
  return 0;
}

#ifndef KOB_LIBFUZZER
int main(int argc, char** argv) {
  if (argc > 1 && !isdigit(static_cast<unsigned char>(argv[1][0]))) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream f(argv[i], std::ios::binary);
      std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(d.data(), d.size());
    }
    return 0;
  }
  int seconds = argc > 1 ? atoi(argv[1]) : 10;
  std::mt19937_64 rng(std::random_device{}());
  const std::string alphabet = "\x1b[O;:?<>$^@~u0123456789ABCDHFMPQRSZmcyIa\r\t\x7f\xc3\xa9";
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 0; k < 1000; ++k, ++runs) {
      std::vector<uint8_t> d;
      size_t size = 1 + rng() % 96;
      while (d.size() < size) {
        uint8_t b = rng() % 4 ? uint8_t(alphabet[rng() % alphabet.size()]) : uint8_t(rng());
        // Now and then a long run of one byte, so that sequences pass their length limit.
        size_t run = rng() % 16 ? 1 : 48 + rng() % 48;
        d.insert(d.end(), run, b);
      }
      LLVMFuzzerTestOneInput(d.data(), d.size());
    }
  }
  printf("%ld inputs, no invariant broken\n", runs);
  return 0;
}
#endif
