// A child's terminal output drawn as PC cells, the window's keys encoded for it.
#include "host/window/child_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "window_fixture.h"

namespace host::window {
namespace {

std::string row_text(const Frame& f, int row) {
  std::string s;
  for (int c = 0; c < f.cols; ++c) s += char(f.cells[(row * f.cols + c) * 2]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}
uint8_t attr_at(const Frame& f, int row, int col) { return f.cells[(row * f.cols + col) * 2 + 1]; }

TEST(ChildScreenTest, ItStartsOnTheProgramsScreenWithTheCursorWhereItWas) {
  test::Cells cells;
  const char* title = "\xC9\xCD Files \xB3 \x10";  // box drawing and a triangle
  for (int i = 0; title[i]; ++i) cells.put(0, i, uint8_t(title[i]), 0x1E);
  cells.put(24, 79, 'z', 0x4F);
  Frame start = cells.frame();
  start.cursor_row = 5, start.cursor_col = 3;
  ChildScreen child(start);
  const Frame& f = child.frame();
  EXPECT_EQ(row_text(f, 0), title);
  EXPECT_EQ(attr_at(f, 0, 0), 0x1E);
  EXPECT_EQ(attr_at(f, 24, 79), 0x4F);
  EXPECT_EQ(f.cells[(24 * 80 + 79) * 2], 'z');
  EXPECT_EQ(f.cursor_row, 5);
  EXPECT_EQ(f.cursor_col, 3);
  EXPECT_FALSE(f.cursor_hidden);
}

TEST(ChildScreenTest, OutputBecomesCellsInVgaColours) {
  test::Cells cells;
  ChildScreen child(cells.frame());
  std::string out = "$ ls\r\n\x1b[31mred\x1b[0m \x1b[1;34mbold-blue\x1b[0m \x1b[7mrev\x1b[0m \xe2\x94\x80 \xe4\xb8\x80";
  child.feed(out.data(), out.size());
  const Frame& f = child.frame();
  EXPECT_EQ(row_text(f, 0), "$ ls");
  EXPECT_EQ(row_text(f, 1).substr(0, 20), "red bold-blue rev \xC4 ");
  EXPECT_EQ(attr_at(f, 1, 0), 0x04);   // red is VGA 4
  EXPECT_EQ(attr_at(f, 1, 4), 0x09);   // bold blue: bright blue
  EXPECT_EQ(attr_at(f, 1, 14), 0x70);  // reverse video
  EXPECT_EQ(f.cells[(1 * 80 + 20) * 2], '?');  // no such character in the code page
  EXPECT_EQ(f.cursor_row, 1);
  child.feed("\x1b[?25l", 6);
  EXPECT_TRUE(child.frame().cursor_hidden);
}

// A colour the PC lacks shows as the nearest of its sixteen.
TEST(ChildScreenTest, TrueColourTakesTheNearestVgaColour) {
  test::Cells cells;
  ChildScreen child(cells.frame());
  std::string out = "\x1b[38;2;170;85;0mb\x1b[38;2;80;80;250mB\x1b[38;2;240;250;100mY\x1b[0m";
  child.feed(out.data(), out.size());
  const Frame& f = child.frame();
  EXPECT_EQ(attr_at(f, 0, 0) & 0x0F, 0x06);  // brown, not dark yellow
  EXPECT_EQ(attr_at(f, 0, 1) & 0x0F, 0x09);
  EXPECT_EQ(attr_at(f, 0, 2) & 0x0F, 0x0E);
}

TEST(ChildScreenTest, KeysAndTextAreEncodedForTheChild) {
  test::Cells cells;
  ChildScreen child(cells.frame());
  struct Case {
    SDL_Keycode sym;
    uint16_t mods;
    const char* text;
    std::string want;
  } cases[] = {
      {SDLK_RETURN, 0, nullptr, "\r"},
      {SDLK_BACKSPACE, 0, nullptr, "\x7f"},
      {SDLK_UP, 0, nullptr, "\x1b[A"},
      {SDLK_c, KMOD_LCTRL, nullptr, "\x03"},
      {SDLK_d, KMOD_RCTRL, nullptr, "\x04"},
      {SDLK_a, 0, "a", "a"},  // plain keys come as their text alone
      {SDLK_UNKNOWN, 0, "\xc3\xa9", "\xc3\xa9"},
      {SDLK_UNKNOWN, 0, "\xe2" "A", "A"},  // a broken sequence types nothing, not a control key
  };
  for (const Case& c : cases) {
    child.key(c.sym, c.mods);
    if (c.text) child.text(c.text);
    EXPECT_EQ(child.take_input(), c.want) << c.sym;
  }
}

}  // namespace
}  // namespace host::window
