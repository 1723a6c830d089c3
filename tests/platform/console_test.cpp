#include "platform/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/machine.h"

namespace kob {
namespace {

using test::TestMachine;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { set_text_mode(k(), 3); }
  Kob& k() { return m.k(); }
  TestMachine m;
};

TEST_F(ConsoleTest, OutputWrapsAtTheWindowsRightEdgeAndScrollsOnlyTheWindow) {
  console_puts(k(), "OUTSIDE");  // row 1 of the screen, above the window
  set_window(k(), 11, 3, 15, 4);
  console_puts(k(), "abcdefgh");  // wraps from the first line of the 5-wide window to the second
  EXPECT_EQ(m.text(11, 3, 5), "abcde");
  EXPECT_EQ(m.text(11, 4, 5), "fgh  ");
  // Writing the bottom-right cell scrolls the window at once: the cursor waits on a blank line.
  console_puts(k(), "ij");
  EXPECT_EQ(m.text(11, 3, 5), "fghij");
  EXPECT_EQ(m.text(11, 4, 5), "     ");
  EXPECT_EQ(cursor_column(k()), 1);
  EXPECT_EQ(cursor_line(k()), 2);
  console_puts(k(), "XY");
  EXPECT_EQ(m.text(11, 3, 5), "fghij");
  EXPECT_EQ(m.text(11, 4, 5), "XY   ");
  EXPECT_EQ(m.text(1, 1, 7), "OUTSIDE");
  EXPECT_EQ(m.text(10, 3, 1), " ");
  EXPECT_EQ(m.text(16, 3, 1), " ");
}

TEST_F(ConsoleTest, ControlCharacters) {
  set_window(k(), 5, 5, 20, 10);
  console_puts(k(), "abc\ndef");  // line feed: next line, same column
  EXPECT_EQ(m.text(5, 5, 3), "abc");
  EXPECT_EQ(m.text(8, 6, 3), "def");
  console_puts(k(), "\rZ");  // carriage return: left edge
  EXPECT_EQ(m.text(5, 6, 1), "Z");
  move_cursor(k(), 1, 3);
  console_puts(k(), "\b\bq");  // backspace stops at the edge and erases nothing
  EXPECT_EQ(m.text(5, 7, 1), "q");
  console_puts(k(), "rs\b");
  EXPECT_EQ(m.text(5, 7, 3), "qrs");
  EXPECT_EQ(cursor_column(k()), 3);
}

TEST_F(ConsoleTest, BellBeepsAndWritesNothing) {
  console_puts(k(), "a\ab");
  EXPECT_EQ(m.text(1, 1, 3), "ab ");
  ASSERT_EQ(m.hw.audio.tones.size(), 1u);
}

TEST_F(ConsoleTest, AttributeRules) {
  struct Case {
    int start, color, background;  // background < 0: set_text_color only
    int want;
  } cases[] = {
      {0x07, 0x0E, -1, 0x0E},  {0x17, 0x8C, -1, 0x9C},  // blink bit kept with the foreground
      {0x17, 0x7F, -1, 0x1F},  // only bits 0-3 and 7 of the colour
      {0x0F, -1, 2, 0x2F},     {0x8F, -1, 15, 0xFF},     // background keeps its low three bits
      {0x1F, -1, 26, 0x2F},
  };
  for (const Case& c : cases) {
    k().con.attr = u8(c.start);
    if (c.color >= 0) set_text_color(k(), c.color);
    if (c.background >= 0) set_text_background(k(), c.background);
    EXPECT_EQ(k().con.attr, c.want) << "start " << c.start << " colour " << c.color << " bg " << c.background;
  }
}

TEST_F(ConsoleTest, ClearWindowAndClearToEndOfLineUseTheCurrentAttribute) {
  set_window(k(), 3, 3, 6, 4);
  k().con.attr = 0x1E;
  clear_window(k());
  EXPECT_EQ(m.attr(3, 3), 0x1E);
  EXPECT_EQ(m.attr(6, 4), 0x1E);
  EXPECT_EQ(m.attr(7, 4), 0x07);
  console_puts(k(), "ab");
  k().con.attr = 0x40;
  move_cursor(k(), 2, 2);
  clear_to_eol(k());
  EXPECT_EQ(m.attr(3, 4), 0x1E);
  EXPECT_EQ(m.attr(4, 4), 0x40);
  EXPECT_EQ(m.attr(6, 4), 0x40);
  EXPECT_EQ(m.attr(7, 4), 0x07);
  EXPECT_EQ(cursor_column(k()), 2);
}

TEST_F(ConsoleTest, MoveCursorOutsideTheWindowIsIgnored) {
  set_window(k(), 10, 10, 20, 12);
  move_cursor(k(), 4, 2);
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {12, 1}, {1, 4}, {-3, 2}}) {
    move_cursor(k(), x, y);
    EXPECT_EQ(cursor_column(k()), 4) << x << "," << y;
    EXPECT_EQ(cursor_line(k()), 2) << x << "," << y;
  }
}

TEST_F(ConsoleTest, InvalidWindowsAreIgnored) {
  set_window(k(), 2, 2, 10, 10);
  for (auto w : {std::array{0, 1, 10, 10}, {1, 1, 81, 10}, {5, 1, 4, 10}, {1, 5, 10, 4}, {1, 1, 80, 26}}) {
    set_window(k(), w[0], w[1], w[2], w[3]);
    EXPECT_EQ(k().con.left, 2);
    EXPECT_EQ(k().con.bottom, 10);
  }
}

TEST_F(ConsoleTest, SaveThenRestoreGivesBackIdenticalCells) {
  for (int i = 0; i < 25; ++i) {
    k().con.attr = u8(i * 7);
    move_cursor(k(), 1, i + 1);
    console_puts(k(), "The quick brown fox jumps over the lazy dog 0123456789");
  }
  std::vector<u8> before(31 * 7 * 2), saved(31 * 7 * 2), after(31 * 7 * 2);
  save_rect(k(), 30, 10, 60, 16, before.data());
  save_rect(k(), 30, 10, 60, 16, saved.data());
  set_window(k(), 35, 12, 50, 14);  // restoring works whatever the window
  k().con.attr = 0x4F;
  clear_window(k());
  console_puts(k(), "dialog text");
  restore_rect(k(), 30, 10, 60, 16, saved.data());
  save_rect(k(), 30, 10, 60, 16, after.data());
  EXPECT_EQ(before, after);
  EXPECT_EQ(cursor_line(k()), 1);  // restoring moves no cursor
}

TEST_F(ConsoleTest, ReadKeyGivesZeroThenTheScanCodeOfAnExtendedKey) {
  // 224 typed as a character (no scan code) is that character; with a scan
  // code it is the grey-key prefix of an extended key.
  m.script({test::keys::ch(char(0xE0)), test::Step::key(0xE0, 0x48), test::keys::ch('a'), test::keys::F(1),
            test::keys::up()});
  EXPECT_EQ(read_key(k()), 0xE0);
  EXPECT_EQ(read_key(k()), 0);
  EXPECT_EQ(read_key(k()), 0x48);
  EXPECT_EQ(read_key(k()), 'a');
  EXPECT_EQ(read_key(k()), 0);
  EXPECT_EQ(read_key(k()), 0x3B);
  EXPECT_TRUE(key_ready(k()));
  EXPECT_EQ(read_key(k()), 0);
  EXPECT_EQ(key_ready(k()), 1);  // the scan code still waits
  EXPECT_EQ(read_key(k()), 0x48);
}

TEST_F(ConsoleTest, ShiftFlagsFollowTheKeyboardState) {
  m.script({test::Step::shift(host::kLeftShift | host::kCtrl, 0), test::Step::shift(0, host::kCtrl, host::kCapsLock)});
  EXPECT_FALSE(key_ready(k()));
  EXPECT_EQ(shift_flags(k()), 0x06);
  EXPECT_FALSE(key_ready(k()));
  EXPECT_EQ(shift_flags(k()), 0x42);
}

TEST_F(ConsoleTest, TextModeResetsWindowAndAttribute) {
  set_window(k(), 5, 5, 10, 10);
  k().con.attr = 0x5A;
  set_text_mode(k(), 3);
  TextInfo t = text_info(k());
  EXPECT_EQ(t.winleft, 1);
  EXPECT_EQ(t.winbottom, 25);
  EXPECT_EQ(t.attribute, t.normattr);
  EXPECT_EQ(t.currmode, 3);
}

}  // namespace
}  // namespace kob
