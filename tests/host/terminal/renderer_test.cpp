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
// left and top: where the frame sits on the terminal.
void expect_shows(const VtScreen& vt, Screen& s, int cols, int rows, int mouse_col = -1, int mouse_row = -1,
                  int cursor_col = -1, int cursor_row = -1, int left = 0, int top = 0) {
  ASSERT_EQ(vt.faults(), "");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      uint8_t ch = s.cells[size_t(r * s.cols + c) * 2], a = s.cells[size_t(r * s.cols + c) * 2 + 1];
      bool marked = (c == mouse_col && r == mouse_row) || (c == cursor_col && r == cursor_row);
      if (c == mouse_col && r == mouse_row) a ^= 0x77;
      const test::VtCell& v = vt.at(c + left, r + top);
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

// The margin around a centred screen: black blanks, frame after frame.
void expect_black_margin(const VtScreen& vt, int term_cols, int term_rows, int left, int top) {
  for (int r = 0; r < term_rows; ++r)
    for (int c = 0; c < term_cols; ++c) {
      if (c >= left && c < left + 80 && r >= top && r < top + 25) continue;
      ASSERT_EQ(vt.at(c, r).ch, U' ') << c << "," << r;
      ASSERT_EQ(vt.at(c, r).bg, 40) << c << "," << r;
    }
}

// In a terminal of the screen's size and in a larger one, where the screen is
// centred and every erase, skip and step goes through its offset.
TEST(Renderer, RandomFrameSequencesStayExact) {
  struct Size {
    int cols, rows;
  } sizes[] = {{80, 25}, {120, 40}, {83, 26}};
  for (const Size& size : sizes) {
    const int left = (size.cols - 80) / 2, top = (size.rows - 25) / 2;
    for (bool sync : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.cols << "x" << size.rows << (sync ? " sync" : ""));
      std::mt19937 rng(7);
      Capabilities caps;
      caps.sync_output = sync;
      Renderer r(caps);
      r.set_size(size.cols, size.rows);
      VtScreen vt(size.cols, size.rows);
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
                     f.cursor_hidden ? -1 : f.cursor_row, left, top);
        expect_black_margin(vt, size.cols, size.rows, left, top);
        if (!f.cursor_hidden) {
          EXPECT_EQ(vt.cursor_col(), f.cursor_col + left);
          EXPECT_EQ(vt.cursor_row(), f.cursor_row + top);
        }
        EXPECT_EQ(vt.cursor_visible(), !f.cursor_hidden);
        if (HasFatalFailure()) return;
      }
    }
  }
}

std::string row_text(const VtScreen& vt, int cols, int row) {
  std::string t;
  for (int c = 0; c < cols; ++c) t += char(vt.at(c, row).ch);
  return t;
}

TEST(Renderer, SmallerTerminalShowsTheNoticeUntilTheScreenFits) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(70, 20);
  Screen s;
  s.fill('x', 0x1E);
  Frame f = s.frame();
  f.cursor_hidden = false;
  VtScreen vt(70, 20);
  std::string out;
  r.render(f, out);
  vt.write(out);
  ASSERT_EQ(vt.faults(), "");
  const std::string notice = "KOB needs 80 x 24 characters; this terminal has 70 x 20. Esc ends KOB";
  EXPECT_EQ(row_text(vt, 70, 9), notice + std::string(1, ' '));
  for (int row = 0; row < 20; ++row) {
    if (row == 9) continue;
    EXPECT_EQ(row_text(vt, 70, row), std::string(70, ' ')) << row;
  }
  EXPECT_FALSE(vt.cursor_visible());
  // The same frame again changes nothing on the terminal.
  out.clear();
  r.render(f, out);
  EXPECT_EQ(out, "");

  // Large enough again: the whole screen, nothing left of the notice.
  r.set_size(80, 25);
  VtScreen big(80, 25);
  out.clear();
  r.render(f, out);
  big.write(out);
  expect_shows(big, s, 80, 25);
  EXPECT_TRUE(big.cursor_visible());
}

TEST(Renderer, LargerTerminalShowsTheScreenCentredOnBlack) {
  Capabilities caps;
  Renderer r(caps);
  r.set_size(120, 40);
  Screen s;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) s.put(col, row, uint8_t('a' + (col + row) % 26), uint8_t(0x10 + (col + row) % 0x60));
  Frame f = s.frame();
  f.cursor_hidden = false;
  f.cursor_col = 5;
  f.cursor_row = 7;
  f.mouse_col = 79;
  f.mouse_row = 24;
  VtScreen vt(120, 40);
  std::string out;
  r.render(f, out);
  vt.write(out);
  ASSERT_EQ(vt.faults(), "");
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 120; ++col) {
      const test::VtCell& v = vt.at(col, row);
      int sc = col - 20, sr = row - 7;
      if (sc >= 0 && sc < 80 && sr >= 0 && sr < 25) {
        uint8_t a = s.cells[size_t(sr * 80 + sc) * 2 + 1];
        if (sc == 79 && sr == 24) a ^= 0x77;
        ASSERT_EQ(v.ch, cp437_glyph(s.cells[size_t(sr * 80 + sc) * 2])) << col << "," << row;
        ASSERT_EQ(v.bg, kAnsiBg[(a >> 4) & 7]) << col << "," << row;
      } else {
        ASSERT_EQ(v.ch, U' ') << col << "," << row;
        ASSERT_EQ(v.bg, 40) << col << "," << row;  // black, not the terminal's own background
      }
    }
  EXPECT_EQ(vt.cursor_col(), 25);
  EXPECT_EQ(vt.cursor_row(), 14);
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
