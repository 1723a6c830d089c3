/*
 * Checks the drawing helpers against video memory, the console's state and the tones played. The
 * fixture sets mode 3 before each test, so a test starts from a blank colour screen. Two ways of
 * counting meet here: put_text_direct and the machine's ch, attr and text count cells from 1,
 * while put_cell, draw_frame and the video BIOS count from 0.
 */
#include "ui/draw.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"

namespace kob {
namespace {

using test::TestMachine;

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { set_text_mode(k(), 3); }
  Kob& k() { return m.k(); }
  TestMachine m;
};

TEST_F(DrawTest, SetColorsKeepsOnlyTheLowThreeBitsOfTheBackground) {
  // The low three bits of 26 are 2, so the attribute is 2 * 16 + 15 = 0x2F. Bit 7 of the
  // foreground passes through: 140 is 0x8C.
  set_colors(k(), 15, 26);
  EXPECT_EQ(k().con.attr, 0x2F);  // white on green
  set_colors(k(), 140, 0);
  EXPECT_EQ(k().con.attr, 0x8C);
}

TEST_F(DrawTest, PutTextDirectWritesTheSumAsOneAttributeByte) {
  set_colors(k(), 7, 0);
  put_text_direct(k(), 10, 5, 15 + 26, "bar");
  put_text_direct(k(), 10, 6, 13 + 0, "row");
  EXPECT_EQ(m.text(10, 5, 3), "bar");
  EXPECT_EQ(m.attr(10, 5), 41);  // 29h: light blue on green, not set_colors' 2Fh
  EXPECT_EQ(m.attr(10, 6), 13);
  EXPECT_EQ(k().con.attr, 0x07);  // the console is untouched
  EXPECT_EQ(cursor_column(k()), 1);
}

TEST_F(DrawTest, PutTextDirectPastColumn80ContinuesOnTheNextRow) {
  // The cells lie in one run of memory: column 80 of row 4 is at byte 638, and byte 640 is column
  // 1 of row 5.
  put_text_direct(k(), 80, 4, 0x1F, "ab");
  EXPECT_EQ(m.ch(80, 4), 'a');
  EXPECT_EQ(m.ch(1, 5), 'b');
  EXPECT_EQ(m.attr(1, 5), 0x1F);
}

TEST_F(DrawTest, PutTextDirectUsesMonochromeMemoryInMode7) {
  set_text_mode(k(), 7);
  put_text_direct(k(), 1, 1, 0x07, "M");
  // Mode 7 has its text at B0000 and the colour modes at B8000, so the address has to follow the
  // mode.
  EXPECT_EQ(k().pc.mem.byte(0xB0000), 'M');
  EXPECT_NE(k().pc.mem.byte(0xB8000), 'M');
}

TEST_F(DrawTest, PutCellInTheLastCellChangesOnlyThatCell) {
  set_colors(k(), 14, 1);
  // Teletype output in this cell would scroll the screen and carry the Z up to row 24, which the
  // checks on the neighbours would show.
  put_cell(k(), 79, 24, 'Z');
  EXPECT_EQ(m.ch(80, 25), 'Z');
  EXPECT_EQ(m.attr(80, 25), 0x1E);
  EXPECT_EQ(m.ch(79, 25), ' ');
  EXPECT_EQ(m.ch(80, 24), ' ');
  EXPECT_EQ(m.attr(80, 24), 0x07);
  // The hardware cursor stays on the cell: console output continues there.
  EXPECT_EQ(k().pc.video.cursor_col(), 79);
  EXPECT_EQ(k().pc.video.cursor_row(), 24);
}

TEST_F(DrawTest, FrameIsClampedToTheScreenAndLeavesItsInside) {
  put_text_direct(k(), 5, 10, 0x07, "inside");
  // The corners count from 0: left 1, top 2, right 15, bottom 25. The last row is 24, so the frame
  // covers columns 2 to 16 and rows 3 to 25 as ch counts them.
  draw_frame(k(), 1, 2, 15, 25, 9, 0, 0);
  EXPECT_EQ(m.ch(2, 3), 218);
  EXPECT_EQ(m.ch(16, 3), 191);
  EXPECT_EQ(m.ch(2, 25), 192);  // bottom edge on the last row
  EXPECT_EQ(m.ch(16, 25), 217);
  EXPECT_EQ(m.ch(3, 3), 196);
  EXPECT_EQ(m.ch(15, 25), 196);
  EXPECT_EQ(m.ch(2, 4), 179);
  EXPECT_EQ(m.ch(16, 24), 179);
  EXPECT_EQ(m.attr(2, 3), 0x09);
  EXPECT_EQ(m.text(5, 10, 6), "inside");
  EXPECT_EQ(m.ch(1, 3), ' ');
  EXPECT_EQ(k().pc.video.cursor_col(), 15);  // on the last corner
  EXPECT_EQ(k().pc.video.cursor_row(), 24);
  EXPECT_EQ(k().con.right, 80);
}

TEST_F(DrawTest, FrameCornersBelowZeroAndPastTheRightEdgeClamp) {
  // -5 and -1 become 0 and 90 becomes 79, while bottom 3 is in range and lands on row 4.
  draw_frame(k(), -5, -1, 90, 3, 12, 0, 0);
  EXPECT_EQ(m.ch(1, 1), 218);
  EXPECT_EQ(m.ch(80, 1), 191);
  EXPECT_EQ(m.ch(80, 4), 217);
}

TEST_F(DrawTest, BeepLengthCountsSpeakerOperations) {
  struct Case {
    int freq, length;
    bool sounds;
    double want_ms;
  } cases[] = {
      {1000, 5, true, 5}, {100, 10, true, 10}, {2000, 1, true, 1},
      {100, 0, false, 0},  {100, -3, false, 0},  // only silences
      {18, 5, false, 0},  {10, 5, false, 0},     // too low to sound
      {100, 219, false, 0},                      // 219 x 150 wraps negative in 16 bits
  };
  for (const Case& c : cases) {
    // The cases share one machine, so the tones of the case before must go first. Length 218 would
    // still fit, as 218 * 150 = 32700; 219 gives 32850, which is -32686 in 16 bits.
    m.hw.audio.tones.clear();
    beep(k(), c.freq, c.length);
    if (!c.sounds) {
      EXPECT_TRUE(m.hw.audio.tones.empty()) << c.freq << "," << c.length;
      continue;
    }
    ASSERT_EQ(m.hw.audio.tones.size(), 1u) << c.freq << "," << c.length;
    EXPECT_EQ(m.hw.audio.tones[0].freq, c.freq);
    EXPECT_DOUBLE_EQ(m.hw.audio.tones[0].length, c.want_ms);
  }
}

TEST_F(DrawTest, RandomBelowStaysInRange) {
  seed_rand(k(), 1234);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(random_below(k(), 1), 0);
    int r = random_below(k(), 16);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 16);
  }
}

}  // namespace
}  // namespace kob
