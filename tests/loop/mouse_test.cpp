#include <algorithm>

#include "loop/loop_steps.h"
#include "ui/mouse.h"
#include "loop_fixture.h"

namespace kob::test {
namespace {

using namespace keys;

// The poll pass of the command loop with the mouse switched on.
class MousePollTest : public LoopTest {
 protected:
  void SetUp() override {
    start_up();
    mouse_op(k(), k().mouse.mouse_x, k().mouse.mouse_y, 0);
    m.script({tap_caps()});
    pump();
    ASSERT_EQ(poll_pass(k()), 0);
    ASSERT_EQ(k().mouse.mouse_enabled, 1);
    m.hw.audio.tones.clear();
  }
  // Lets the machine take one scripted step, as key_ready does.
  void pump() { EXPECT_EQ(key_ready(k()), 0); }
  // A left click at the 0-based cell, then one poll pass.
  i16 click(int x, int y, int button = 0) {
    m.script({Step::mouse(x, y, button, true)});
    pump();
    i16 key = poll_pass(k());
    m.script({Step::mouse(x, y, button, false)});
    pump();
    return key;
  }
  int tones_of(int freq) const {
    const auto& t = m.hw.audio.tones;
    return int(std::count_if(t.begin(), t.end(), [&](auto& tone) { return tone.freq == freq; }));
  }
};

TEST_F(MousePollTest, EveryKeyCellOfTheClickTableGivesItsKey) {
  struct Row {
    int x1, x2, y;
    i16 key;
    bool tone;
  };
  const Row rows[] = {
      {2, 10, 3, 0x3B00, true},  {2, 10, 5, 0x3C00, true},  {2, 10, 7, 0x3D00, true},
      {2, 10, 9, 0x3E00, true},  {2, 10, 11, 0x3F00, true}, {2, 10, 13, 0x4000, true},
      {2, 10, 15, 0x4100, true}, {2, 10, 17, 0x4200, true}, {2, 10, 19, 0x4300, true},
      {2, 10, 21, 0x4400, true}, {75, 75, 5, 0x4800, false}, {75, 75, 6, 0x5000, false},
      {73, 78, 8, 0x4700, false}, {73, 78, 9, 0x4F00, false}, {73, 78, 10, 0x4900, false},
      {73, 78, 11, 0x5100, false}, {73, 78, 13, 13, true},   {73, 78, 21, 27, true},
  };
  for (int set = 0; set <= 1; ++set) {
    k().loop.ctrl_set = i16(set);  // the key is the same; the dispatch then picks the set
    for (const Row& r : rows) {
      for (int x : {r.x1, r.x2}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " cell " << x << "," << r.y);
        m.hw.audio.tones.clear();
        EXPECT_EQ(click(x, r.y), r.key);
        EXPECT_EQ(tones_of(1000), r.tone ? 1 : 0);
      }
      // The zone ends where the table says.
      SCOPED_TRACE(testing::Message() << "outside " << r.x1 - 1 << "," << r.x2 + 1 << " row " << r.y);
      EXPECT_EQ(click(r.x1 - 1, r.y), 0);
      EXPECT_EQ(click(r.x2 + 1, r.y), 0);
    }
  }
}

TEST_F(MousePollTest, GestureCellsFireTheirGestureInTheSamePass) {
  m.disk.mkdir("SUB");
  strcpy(k().panel.current_dir, "C:\\SUB");
  // The left arrow of the SHIFT text memorizes, with the gesture's tone.
  EXPECT_EQ(click(54, 0), 0);
  EXPECT_STREQ(k().app.memo_dir, "C:\\SUB");
  EXPECT_EQ(tones_of(100), 1);
  EXPECT_EQ(m.text(45, 1, 19), "SHIFT [\x1a][\x1b] C:\\SUB");
  // CTRL SWITCH switches the set, with the tone only towards the CTRL set.
  for (int x : {2, 10}) {
    m.hw.audio.tones.clear();
    EXPECT_EQ(click(x, 23), 0);
    EXPECT_EQ(k().loop.ctrl_set, 1);
    EXPECT_EQ(tones_of(100), 1);
    EXPECT_EQ(m.text(6, 4, 9), " ARCHIVE ");
    EXPECT_EQ(click(x, 23), 0);
    EXPECT_EQ(k().loop.ctrl_set, 0);
    EXPECT_EQ(tones_of(100), 1);
    EXPECT_EQ(m.text(6, 4, 9), " HELP    ");
  }
  // The right arrow goes to the memorized directory.
  strcpy(k().panel.current_dir, "C:\\");
  EXPECT_EQ(click(51, 0), 0);
  EXPECT_EQ(std::string(k().panel.current_dir), "C:\\SUB");
  // Next to the arrows nothing happens.
  m.hw.audio.tones.clear();
  for (int x : {50, 52, 53, 55}) EXPECT_EQ(click(x, 0), 0);
  EXPECT_TRUE(m.hw.audio.tones.empty());
}

TEST_F(MousePollTest, RightButtonIsEnterWithoutToneAndWinsOverLeft) {
  EXPECT_EQ(click(40, 10, 1), 13);
  m.script({Step::mouse(3, 3, 0, true), Step::mouse(3, 3, 1, true)});
  pump();
  pump();
  EXPECT_EQ(poll_pass(k()), 13);
  EXPECT_TRUE(m.hw.audio.tones.empty());
  m.script({Step::mouse(3, 3, 0, false), Step::mouse(3, 3, 1, false)});
  pump();
  pump();
  EXPECT_EQ(click(3, 3, 2), 0);  // the middle button does nothing here
}

TEST_F(MousePollTest, ClickOnAListRowSelectsItsEntryOnly) {
  fake_listing(25);
  k().panel.cursor_row = 2;
  struct Case {
    int x, y;
    i16 row;  // cursor_row afterwards
  } cases[] = {
      {40, 9, 6},    // screen row 10
      {18, 3, 0},    // first column and row of the list
      {70, 23, 20},  // the preview row
      {17, 12, 20},  // column 17 is the frame: nothing
      {71, 12, 20},
      {40, 2, 20},   // the frame's top edge
      {40, 24, 20},  // and bottom
      {5, 0, 20},    // the clock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(click(c.x, c.y), 0);
    EXPECT_EQ(k().panel.cursor_row, c.row);
  }
  EXPECT_EQ(k().panel.cursor_index, 0);  // the next key's cycle sets it
  EXPECT_TRUE(m.hw.audio.tones.empty());
  // Below the last entry nothing is selected.
  fake_listing(5);
  k().panel.cursor_row = 1;
  EXPECT_EQ(click(40, 8), 0);  // entry 5 does not exist
  EXPECT_EQ(k().panel.cursor_row, 1);
  EXPECT_EQ(click(40, 7), 0);
  EXPECT_EQ(k().panel.cursor_row, 4);
}

TEST_F(MousePollTest, LineTwoShowsTheMouseCellOverWhatWasThere) {
  const u8 status_attr = m.attr(1, 2);
  const std::string status = m.text(24, 2, 30);
  m.script({Step::mouse(40, 10)});
  pump();
  poll_pass(k());
  EXPECT_EQ(m.text(1, 2, 6), "40 10 ");
  m.script({Step::mouse(4, 7)});
  pump();
  poll_pass(k());
  EXPECT_EQ(m.text(1, 2, 6), "4 7 0 ");  // nothing blanks the longer text first
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(m.attr(c, 2), status_attr);
  EXPECT_EQ(m.text(24, 2, 30), status);
}

// Whole cycles: the keys the mouse gives are handled as the keyboard's.
class MouseLoopTest : public LoopTest {
 protected:
  void SetUp() override { start_up(); }
  static Step left(int x, int y) { return Step::mouse(x, y, 0, true); }
  static Step up_left(int x, int y) { return Step::mouse(x, y, 0, false); }
};

TEST_F(MouseLoopTest, PgDnCellPagesAndExitCellEndsTheLoop) {
  fake_listing(45);
  run({tap_caps(), left(75, 11), up_left(75, 11), Step::idle(), left(75, 21)});
  EXPECT_EQ(k().panel.page_top, 20);
  EXPECT_EQ(k().panel.cursor_index, 20);
  EXPECT_EQ(k().mouse.mouse_enabled, 1);
  EXPECT_FALSE(k().pc.mouse.cursor_shown());  // hidden at the start of every cycle
}

TEST_F(MouseLoopTest, ClickOnAListRowThenEnterActsOnThatEntry) {
  m.disk.mkdir("ALPHA");
  m.disk.mkdir("BETA");
  m.disk.mkdir("GAMMA");
  scan_directory(k());
  draw_list(k());
  ASSERT_EQ(k().panel.file_count, 3);
  // BETA is entry 1, on screen row 5 (mouse row 4); the right button is Enter.
  run({tap_caps(), left(30, 4), up_left(30, 4), Step::mouse(30, 4, 1, true), Step::mouse(30, 4, 1, false),
       esc()});
  EXPECT_EQ(std::string(k().panel.current_dir), "C:\\BETA");
}

TEST_F(MouseLoopTest, FunctionKeyCellRunsTheCommandOfTheSetCurrentThen) {
  m.disk.write("A.TXT", "a");
  m.disk.write("B.TXT", "b");
  scan_directory(k());
  draw_list(k());
  // CTRL SWITCH, then B.TXT (mouse row 4), then F5: PROTECT of the CTRL set.
  run({tap_caps(), left(5, 23), up_left(5, 23), Step::idle(), left(40, 4), up_left(40, 4), Step::idle(),
       left(4, 11), up_left(4, 11), Step::idle(), esc()});
  EXPECT_EQ(k().loop.ctrl_set, 1);
  EXPECT_STREQ(k().panel.file_table[1].attr_text, "...R.");
  EXPECT_STREQ(k().panel.file_table[0].attr_text, "....");
  int clicks = 0;
  for (auto& t : m.hw.audio.tones) clicks += t.freq == 1000;
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kob::test
