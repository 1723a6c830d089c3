/*
 * Tests how the program brings screen, keyboard and random numbers into a known state. screen_init
 * does the whole job and may run again on a screen already in use; the setters for line mode,
 * cursor shape and key repeat are also tested alone, with numbers that have no setting of their
 * own among them. Results are read mainly from the emulated video and keyboard BIOS, and for the
 * window and attribute from the console's state.
 */
#include "ui/screen_setup.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace kob {
namespace {

using test::TestMachine;

class ScreenSetupTest : public ::testing::Test {
 protected:
  Kob& k() { return m.k(); }
  pc::VideoBios& video() { return k().pc.video; }
  pc::KeyboardBios& keyboard() { return k().pc.keyboard; }
  TestMachine m;
};

TEST_F(ScreenSetupTest, ScreenInitPutsScreenKeyboardAndBreakIntoTheProgramsState) {
  set_text_mode(k(), 3);
  // The window, colours, text and tone set from here on differ from what screen_init must leave,
  // so a step it skipped would show.
  set_window(k(), 10, 10, 20, 12);
  set_colors(k(), 4, 1);
  put_text_direct(k(), 1, 1, 0x4E, "old");
  speaker_on(k(), 440);
  screen_init(k());

  EXPECT_EQ(video().mode(), 3);
  EXPECT_EQ(video().rows(), 25);
  EXPECT_TRUE(video().cursor_hidden());
  // Bit 5 of the start line is what switches a VGA text cursor off.
  EXPECT_EQ(video().cursor_start(), 0x20);
  EXPECT_EQ(keyboard().typematic_rate(), 0);
  EXPECT_EQ(keyboard().typematic_delay(), 1);
  ASSERT_TRUE(k().break_handler);
  EXPECT_EQ(k().break_handler(), 1);
  EXPECT_EQ(k().con.left, 1);
  EXPECT_EQ(k().con.top, 1);
  EXPECT_EQ(k().con.right, 80);
  EXPECT_EQ(k().con.bottom, 25);
  EXPECT_EQ(k().con.attr, 0x0F);
  for (int r : {1, 13, 25})
    for (int c : {1, 40, 80}) {
      EXPECT_EQ(m.ch(c, r), ' ');
      EXPECT_EQ(m.attr(c, r), 0x0F) << c << "," << r;
    }
  EXPECT_EQ(cursor_column(k()), 1);
  EXPECT_EQ(cursor_line(k()), 1);
  ASSERT_FALSE(m.hw.audio.tones.empty());  // the tone that was sounding has ended
  EXPECT_EQ(m.hw.audio.tones.back().freq, 440);
}

TEST_F(ScreenSetupTest, LineModesAsTheTabKeyStepsThem) {
  // The loop steps line_mode -1 -> 0 -> 1 -> 0 and calls screen_init each time.
  struct Step {
    int line_mode;
    int rows;
  };
  // One machine goes through all the steps, so changes both into and out of 50 rows are covered.
  // 400 scan lines make rows of 8 lines at 50 rows and of 16 at 25.
  for (Step s : {Step{-1, 25}, Step{0, 50}, Step{1, 25}, Step{0, 50}}) {
    k().app.line_mode = i16(s.line_mode);
    screen_init(k());
    EXPECT_EQ(video().rows(), s.rows) << "line mode " << s.line_mode;
    EXPECT_EQ(video().mode(), 3);
    EXPECT_EQ(k().con.bottom, 25);  // the console keeps its 25 rows
    EXPECT_EQ(video().scan_lines(), 400);
    if (s.rows == 50) {
      // Row 26 lies below the console's window, so clearing through the console alone would not
      // reach it.
      EXPECT_EQ(m.ch(1, 26), ' ');
      EXPECT_EQ(video().char_at(79, 49), ' ');
    }
  }
}

TEST_F(ScreenSetupTest, SetLineModeIgnoresOtherModes) {
  set_text_mode(k(), 3);
  set_line_mode(k(), 0);
  put_text_direct(k(), 1, 1, 7, "x");
  // The argument is a kind and not a number of rows, so 50 is ignored like the others.
  for (int mode : {-1, 2, 50}) set_line_mode(k(), mode);
  EXPECT_EQ(video().rows(), 50);
  EXPECT_EQ(m.ch(1, 1), 'x');  // no mode set happened
  set_line_mode(k(), 1);
  EXPECT_EQ(video().rows(), 25);
}

TEST_F(ScreenSetupTest, CursorShapes) {
  struct Case {
    int kind;
    int start, end;
  };
  // The last three pairs are kind + 31 split into its high and low byte: 4 gives 35, 224 gives
  // 255, and 225 gives 256 = 0x0100, so start 1 and end 0.
  const Case cases[] = {
      {0, 0x20, 0x00}, {1, 6, 7}, {2, 0, 7}, {3, 0, 0}, {4, 0, 35}, {224, 0, 255}, {225, 1, 0},
  };
  for (const Case& c : cases) {
    set_cursor_shape(k(), c.kind);
    EXPECT_EQ(video().cursor_start(), c.start) << "kind " << c.kind;
    EXPECT_EQ(video().cursor_end(), c.end) << "kind " << c.kind;
  }
  set_cursor_shape(k(), 1);
  // A negative kind keeps the shape set just before.
  set_cursor_shape(k(), -1);
  EXPECT_EQ(video().cursor_start(), 6);
  EXPECT_EQ(video().cursor_end(), 7);
}

TEST_F(ScreenSetupTest, TypematicKinds) {
  struct Case {
    int kind, rate, delay;
  };
  // The kinds 7, -1 and 3 give the same setting as kind 1.
  const Case cases[] = {{0, 0, 1}, {1, 6, 3}, {2, 21, 3}, {7, 6, 3}, {-1, 6, 3}, {3, 6, 3}};
  for (const Case& c : cases) {
    // If a kind did nothing, the setting left by the case before could pass for its own. Kind 0
    // therefore starts from 2, and the others from 0.
    set_typematic(k(), 0 == c.kind ? 2 : 0);  // start from another setting
    set_typematic(k(), c.kind);
    EXPECT_EQ(keyboard().typematic_rate(), c.rate) << "kind " << c.kind;
    EXPECT_EQ(keyboard().typematic_delay(), c.delay) << "kind " << c.kind;
  }
}

TEST_F(ScreenSetupTest, SeedRandomFollowsTheClockOfTheLastScreenInit) {
  auto series = [&] {
    // Three draws below 1000 go into one number of at most 999999999, which fits an int; 12, 345
    // and 678 make 12345678. Drawing moves the generator on, so each series has to come right
    // after a seeding.
    int a = random_below(k(), 1000), b = random_below(k(), 1000), c = random_below(k(), 1000);
    return a * 1000000 + b * 1000 + c;
  };
  const int64_t t = 0x12345678LL;  // seconds; only the low 16 bits seed
  m.hw.clock.now_ms = t * 1000;
  screen_init(k());
  int first = series();
  seed_rand(k(), u16(t & 0xFFFF));
  EXPECT_EQ(series(), first);
  // 0x12345678 and 0x12355678 both end in 0x5678, so the series repeats; with t + 1 the low half
  // is 0x5679.
  m.hw.clock.now_ms = (t + 0x10000) * 1000;
  screen_init(k());
  EXPECT_EQ(series(), first);
  m.hw.clock.now_ms = (t + 1) * 1000;
  screen_init(k());
  EXPECT_NE(series(), first);
}

}  // namespace
}  // namespace kob
