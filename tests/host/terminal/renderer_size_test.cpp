// However large the terminal, the renderer remembers and sends what the PC
// screen holds, no more: the margin costs nothing after it is erased.
#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace host::terminal {
namespace {

// The process's peak resident size so far, in KiB.
long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Bytes {
  size_t first = 0, change = 0;
};

// The bytes of a first frame and of one changed cell on a terminal of that size.
Bytes frame_bytes(int cols, int rows) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(cols, rows);
  std::vector<uint8_t> cells(size_t(80 * 25 * 2));
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = uint8_t('a' + i / 2 % 26);
    cells[i + 1] = 0x1E;
  }
  Frame f;
  f.cells = cells.data();
  std::string out;
  r.render(f, out);
  Bytes b{out.size(), 0};
  cells[2 * (12 * 80 + 40)] = '#';
  out.clear();
  r.render(f, out);
  b.change = out.size();
  return b;
}

TEST(RendererSize, AHugeTerminalCostsWhatTheScreenCosts) {
  const long before = peak_kib();
  ASSERT_GT(before, 0);
  const Bytes huge = frame_bytes(20000, 20000), small = frame_bytes(100, 30);
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "KiB more at the peak";
  // Longer numbers in a few positions, nothing for the margin's rows.
  EXPECT_LE(huge.first, small.first + 64);
  EXPECT_LE(huge.change, small.change + 8);
}

}  // namespace
}  // namespace host::terminal
