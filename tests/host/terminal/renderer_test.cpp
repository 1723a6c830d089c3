#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "host/common/cp437.h"
#include "vt_screen.h"

namespace host::terminal {
namespace {

using common::cp437_glyph;
using test::VtScreen;

// The ANSI colour that shows each PC colour (the PC counts blue, green, red).
constexpr int kAnsiFg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kAnsiBg[8] = {40, 44, 42, 46, 41, 45, 43, 47};

struct Screen {
  int cols = 80, rows = 25;
  std::vector<uint8_t> cells = std::vector<uint8_t>(size_t(80 * 25 * 2));
  Frame frame() {
    Frame f;
    f.cells = cells.data();
    f.cols = cols;
    f.rows = rows;
    return f;
  }
  void put(int col, int row, uint8_t ch, uint8_t attr) {
    cells[size_t(row * cols + col) * 2] = ch;
    cells[size_t(row * cols + col) * 2 + 1] = attr;
  }
  void fill(uint8_t ch, uint8_t attr) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) put(c, r, ch, attr);
  }
};

// The picture on the terminal equals the frame, cell by cell, in the 16
// colours, as far as it can be seen: a blank's foreground shows only under the
// mouse cell or the cursor.
void expect_shows(const VtScreen& vt, Screen& s, int cols, int rows, int mouse_col = -1, int mouse_row = -1,
                  int cursor_col = -1, int cursor_row = -1) {
  ASSERT_EQ(vt.faults(), "");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      uint8_t ch = s.cells[size_t(r * s.cols + c) * 2], a = s.cells[size_t(r * s.cols + c) * 2 + 1];
      bool marked = (c == mouse_col && r == mouse_row) || (c == cursor_col && r == cursor_row);
      if (c == mouse_col && r == mouse_row) a ^= 0x77;
      const test::VtCell& v = vt.at(c, r);
      ASSERT_EQ(v.ch, cp437_glyph(ch)) << c << "," << r;
      if (v.ch != U' ' || marked) {
        ASSERT_EQ(v.fg, kAnsiFg[a & 15]) << c << "," << r;
      }
      ASSERT_EQ(v.bg, kAnsiBg[(a >> 4) & 7]) << c << "," << r;
      ASSERT_EQ(v.blink, (a & 0x80) != 0) << c << "," << r;
    }
}

TEST(Renderer, SixteenColoursSwapThePcOrder) {
  Capabilities caps;
  Renderer r(caps);
  const std::pair<uint8_t, const char*> params[] = {
      {0x01, "34;40"}, {0x04, "31;40"}, {0x06, "33;40"}, {0x1E, "93;44"},
      {0x4F, "97;41"}, {0x30, "30;46"}, {0x08, "90;40"}, {0x9F, "97;44"},
  };
  for (auto [attr, sgr] : params) EXPECT_EQ(r.colour_params(attr), sgr) << int(attr);
}

TEST(Renderer, TrueColourGivesTheVgaColours) {
  Capabilities caps;
  caps.truecolor = true;
  Renderer r(caps);
  EXPECT_EQ(r.colour_params(0x06), "38;2;170;85;0;48;2;0;0;0");        // brown, not dark yellow
  EXPECT_EQ(r.colour_params(0x1E), "38;2;255;255;85;48;2;0;0;170");
  EXPECT_EQ(r.colour_params(0x78), "38;2;85;85;85;48;2;170;170;170");
  Screen s;
  s.fill('x', 0x06);
  std::string out;
  r.set_size(80, 25);
  r.render(s.frame(), out);
  VtScreen vt(80, 25);
  vt.write(out);
  EXPECT_EQ(vt.at(5, 5).fg, 1000000 + 0xAA5500);
  EXPECT_EQ(vt.at(5, 5).bg, 1000000);
}

TEST(Renderer, OnlyChangedCellsAreWritten) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(80, 25);
  Screen s;
  s.fill(' ', 0x1F);
  VtScreen vt(80, 25);
  std::string out;
  r.render(s.frame(), out);
  vt.write(out);
  expect_shows(vt, s, 80, 25);

  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "") << "an unchanged frame costs nothing";

  s.put(10, 3, 0xDA, 0x1F);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "\x1b[4;11H\xe2\x94\x8c");
  vt.write(out);

  // Two cells on one row: a short move between them, no attribute repeated.
  s.put(20, 3, 'a', 0x1F);
  s.put(22, 3, 'b', 0x1F);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "\x1b[9Ca b");  // the cursor stood after the last cell written
  vt.write(out);

  // Only the colour part that changed is sent.
  s.put(22, 3, 'b', 0x1E);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "\x1b[D\x1b[93mb");
  vt.write(out);
  expect_shows(vt, s, 80, 25);
}

TEST(Renderer, BlanksDifferingOnlyInForegroundCostNothing) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(80, 25);
  Screen s;
  s.fill(' ', 0x1F);
  VtScreen vt(80, 25);
  std::string out;
  r.render(s.frame(), out);
  vt.write(out);

  // A row of blanks in another foreground, 0x00 among them: nothing to send.
  for (int c = 0; c < 80; ++c) s.put(c, 2, c % 2 ? ' ' : 0, 0x1E);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "");

  // Text amid such blanks: the pen's foreground stays on them, no colour change.
  s.put(0, 2, 'a', 0x1E);
  s.put(2, 2, 'b', 0x1E);
  s.put(1, 2, ' ', 0x13);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "[3H[93ma b");
  vt.write(out);
  expect_shows(vt, s, 80, 25);

  // Another background, blink, the mouse cell and the cursor all show.
  struct Case {
    const char* what;
    int col;
    uint8_t attr;
    bool mouse, cursor;
  } cases[] = {
      {"background", 10, 0x2F, false, false},
      {"blink", 11, 0x9F, false, false},
      {"mouse cell", 12, 0x1E, true, false},
      {"cursor cell", 13, 0x1E, false, true},
  };
  for (const Case& k : cases) {
    s.put(k.col, 5, ' ', k.attr);
    Frame f = s.frame();
    f.cursor_hidden = !k.cursor;
    f.cursor_col = k.col;
    f.cursor_row = 5;
    if (k.mouse) {
      f.mouse_col = k.col;
      f.mouse_row = 5;
    }
    out.clear();
    r.render(f, out);
    vt.write(out);
    EXPECT_NE(out.find("["), std::string::npos) << k.what;
    EXPECT_EQ(vt.at(k.col, 5).fg, kAnsiFg[(k.mouse ? k.attr ^ 0x77 : k.attr) & 15]) << k.what;
    EXPECT_EQ(vt.at(k.col, 5).bg, kAnsiBg[((k.mouse ? k.attr ^ 0x77 : k.attr) >> 4) & 7]) << k.what;
    s.put(k.col, 5, ' ', 0x1F);
  }
}

TEST(Renderer, RandomFrameSequencesStayExact) {
  std::mt19937 rng(7);
  for (bool sync : {false, true}) {
    Capabilities caps;
    caps.sync_output = sync;
    Renderer r(caps);
    r.set_size(80, 25);
    VtScreen vt(80, 25);
    Screen s;
    for (int frame = 0; frame < 200; ++frame) {
      int changes = int(rng() % 40);
      for (int i = 0; i < changes; ++i) {
        int row = int(rng() % 25), col = int(rng() % 80), len = 1 + int(rng() % 12);
        uint8_t attr = uint8_t(rng()), ch = uint8_t(rng());
        // Blanks often, so that blanks of other foregrounds meet.
        if (rng() % 2) ch = rng() % 2 ? ' ' : 0;
        for (int c = col; c < std::min(80, col + len); ++c) s.put(c, row, ch, attr);
      }
      Frame f = s.frame();
      f.mouse_col = int(rng() % 80);
      f.mouse_row = int(rng() % 25);
      f.cursor_hidden = rng() % 2;
      f.cursor_col = int(rng() % 80);
      f.cursor_row = int(rng() % 25);
      std::string out;
      r.render(f, out);
      if (sync) {
        EXPECT_TRUE(out.empty() || (out.rfind("\x1b[?2026h", 0) == 0 && out.ends_with("\x1b[?2026l")));
      }
      vt.write(out);
      expect_shows(vt, s, 80, 25, f.mouse_col, f.mouse_row, f.cursor_hidden ? -1 : f.cursor_col,
                   f.cursor_hidden ? -1 : f.cursor_row);
      if (!f.cursor_hidden) {
        EXPECT_EQ(vt.cursor_col(), f.cursor_col);
        EXPECT_EQ(vt.cursor_row(), f.cursor_row);
      }
      EXPECT_EQ(vt.cursor_visible(), !f.cursor_hidden);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Renderer, SmallerTerminalShowsWhatFits) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(30, 10);
  Screen s;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) s.put(col, row, uint8_t('a' + (col + row) % 26), uint8_t(col + row));
  Frame f = s.frame();
  f.cursor_hidden = false;
  f.cursor_col = 50;  // off the small terminal: not shown
  f.cursor_row = 3;
  VtScreen vt(30, 10);
  std::string out;
  r.render(f, out);
  vt.write(out);
  expect_shows(vt, s, 30, 10);
  EXPECT_FALSE(vt.cursor_visible());

  // A resize forgets what was shown and redraws all of it.
  r.set_size(80, 25);
  VtScreen big(80, 25);
  out.clear();
  r.render(f, out);
  big.write(out);
  expect_shows(big, s, 80, 25);
  EXPECT_TRUE(big.cursor_visible());
}

TEST(Renderer, CursorShapeAndVisibility) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(80, 25);
  Screen s;
  VtScreen vt(80, 25);
  struct Shape {
    bool hidden;
    uint8_t start, end;
    bool visible;
    int style;  // DECSCUSR: 1 block, 3 underline
  };
  const Shape shapes[] = {{false, 6, 7, true, 3}, {false, 0, 7, true, 1}, {true, 6, 7, false, 1},
                          {false, 7, 7, true, 3}};
  int last_style = 0;
  for (const Shape& sh : shapes) {
    Frame f = s.frame();
    f.cursor_hidden = sh.hidden;
    f.cursor_start = sh.start;
    f.cursor_end = sh.end;
    f.cursor_col = 4;
    f.cursor_row = 2;
    std::string out;
    r.render(f, out);
    vt.write(out);
    EXPECT_EQ(vt.cursor_visible(), sh.visible);
    if (sh.visible) {
      EXPECT_EQ(vt.cursor_style(), sh.style);
      last_style = sh.style;
    } else {
      EXPECT_EQ(vt.cursor_style(), last_style);
    }
  }
}

TEST(Renderer, BlinkBitIsBlink) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(80, 25);
  Screen s;
  s.fill(' ', 0x07);
  s.put(79, 24, 'B', 0x8E);  // written last: the pen still blinks afterwards
  VtScreen vt(80, 25);
  std::string out;
  r.render(s.frame(), out);
  vt.write(out);
  expect_shows(vt, s, 80, 25);
  s.put(79, 24, 'B', 0x0E);
  out.clear();
  r.render(s.frame(), out);
  EXPECT_EQ(out, "\x1b[25;80H\x1b[25mB");
  vt.write(out);
  expect_shows(vt, s, 80, 25);
}

}  // namespace
}  // namespace host::terminal
