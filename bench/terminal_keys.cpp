// Bytes the terminal receives per key press on the main screen: the
// selection bar moved down and up, and a page turned.
// Usage: bench_terminal_keys [path/to/kob]
#include <algorithm>
#include <vector>

#include "terminal_pty.h"

namespace {
long long median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  bench::Program p;
  std::string dir = bench::temp_dir();
  if (!p.start(bench::program_path(argc, argv), dir)) {
    fprintf(stderr, "cannot start the program\n");
    return 1;
  }
  long long first = p.settle(500);
  printf("first screen: %lld bytes\n", first);
  struct Key {
    const char* name;
    const char* bytes;
  } keys[] = {{"Down", "\x1b[B"}, {"Up", "\x1b[A"}, {"PgDn", "\x1b[6~"}, {"PgUp", "\x1b[5~"}};
  for (const Key& k : keys) {
    std::vector<long long> sizes;
    for (int i = 0; i < 15; ++i) {
      p.send(k.bytes);
      sizes.push_back(p.settle(120));
    }
    printf("%-5s %lld bytes a press (median of %zu; min %lld, max %lld; a clock tick may fall in)\n", k.name,
           median(sizes), sizes.size(), *std::min_element(sizes.begin(), sizes.end()),
           *std::max_element(sizes.begin(), sizes.end()));
  }
  p.stop();
  return 0;
}
