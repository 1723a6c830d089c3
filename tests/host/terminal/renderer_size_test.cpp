// Terminals of other sizes than the PC screen: however large, the renderer
// remembers and sends what the screen holds, no more (the margin costs
// nothing after it is erased); a row short, it leaves out a row without text.
#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/common/cp437.h"
#include "vt_screen.h"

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

// A screen of text down to row 24; on row 25 a frame line or text; the
// rows below (the 50-line mode's) blank.
struct Boxed {
  int rows;
  std::vector<uint8_t> cells;
  Boxed(int rows_, bool text_last) : rows(rows_), cells(size_t(80 * rows_ * 2)) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 80; ++c) {
        const uint8_t text = uint8_t('A' + (r + c) % 26);
        cells[size_t(r * 80 + c) * 2] = r < 24 ? text : r > 24 ? ' ' : text_last ? text : 0xC4;  // ─
        cells[size_t(r * 80 + c) * 2 + 1] = 0x1F;
      }
  }
  Frame frame() const {
    Frame f;
    f.cells = cells.data();
    f.rows = rows;
    f.cursor_hidden = false;
    f.cursor_col = 3;
    return f;
  }
  char32_t glyph(int col, int row) const { return common::cp437_glyph(cells[size_t(row * 80 + col) * 2]); }
};

// Each terminal row shows the screen row the offset names.
void expect_rows(const test::VtScreen& vt, const Boxed& s, int term_rows, int first) {
  ASSERT_EQ(vt.faults(), "");
  for (int r = 0; r < term_rows; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(vt.at(c, r).ch, s.glyph(c, r + first)) << c << "," << r;
}

TEST(RendererSize, ARowShortLeavesOutARowWithoutText) {
  struct Case {
    const char* what;
    int screen_rows;
    bool text_last;
    int first;  // the screen row on the terminal's first
  } cases[] = {
      {"the main screen's bottom frame line", 25, false, 0},
      {"a last row with text: the first row goes", 25, true, 1},
      {"the 50-line mode's unused rows", 50, false, 0},
      {"the 50-line mode's unused rows and, its row 25 holding text, the first", 50, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Capabilities caps;
    Renderer r(caps);
    r.set_size(80, 24);
    test::VtScreen vt(80, 24);
    Boxed s(c.screen_rows, c.text_last);
    Frame f = s.frame();
    // The cursor on a row left out is hidden, not drawn elsewhere.
    f.cursor_row = c.first ? 0 : 24;
    std::string out;
    r.render(f, out);
    vt.write(out);
    expect_rows(vt, s, 24, c.first);
    EXPECT_FALSE(vt.cursor_visible());
    // Back on a row shown, the cursor shows there.
    f.cursor_row = 10;
    out.clear();
    r.render(f, out);
    vt.write(out);
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.cursor_row(), 10 - c.first);
  }
}

TEST(RendererSize, TheRowLeftOutFollowsTheScreen) {
  // The list, then the viewer with its status on the last row, then the list.
  Capabilities caps;
  Renderer r(caps);
  r.set_size(80, 24);
  test::VtScreen vt(80, 24);
  const Boxed list(25, false), viewer(25, true);
  for (const Boxed* s : {&list, &viewer, &list}) {
    std::string out;
    r.render(s->frame(), out);
    vt.write(out);
    expect_rows(vt, *s, 24, s == &viewer ? 1 : 0);
    EXPECT_EQ(r.layout().row, s == &viewer ? -1 : 0);
  }
}

}  // namespace
}  // namespace host::terminal
