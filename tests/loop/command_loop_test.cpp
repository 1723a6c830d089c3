#include <algorithm>
#include <string>

#include "app/entry.h"
#include "loop_fixture.h"

namespace kob::test {
namespace {

using namespace keys;
using host::kAlt;
using host::kCtrl;
using host::kLeftShift;
using host::kRightShift;

class CommandLoopTest : public LoopTest {
 protected:
  int tones_of(int freq) const {
    const auto& t = m.hw.audio.tones;
    return int(std::count_if(t.begin(), t.end(), [&](auto& tone) { return tone.freq == freq; }));
  }
  std::string dir() const { return k_const().panel.current_dir; }
  const Kob& k_const() const { return *m.kob; }
  void enter_dir(const char* path) {
    change_dir(k(), path);
    scan_directory(k());
    draw_list(k());
  }
};

TEST_F(CommandLoopTest, RightShiftMemorizesAndLeftShiftGoesBack) {
  m.disk.mkdir("SUB/DEEP");
  start_up();
  enter_dir("SUB");
  run({Step::idle(), press(kRightShift), release(kRightShift), esc()});
  EXPECT_STREQ(k().app.memo_dir, "C:\\SUB");
  EXPECT_EQ(m.text(45, 1, 19), "SHIFT [\x1a][\x1b] C:\\SUB");
  EXPECT_EQ(m.attr(45, 1), 0x1C);  // title colours
  EXPECT_EQ(tones_of(100), 1);

  enter_dir("DEEP");
  ASSERT_EQ(dir(), "C:\\SUB\\DEEP");
  run({Step::idle(), press(kLeftShift), release(kLeftShift), esc()});
  EXPECT_EQ(dir(), "C:\\SUB");
  EXPECT_EQ(tones_of(100), 1);  // going back is silent
}

TEST_F(CommandLoopTest, BothShiftsAtOnceAndReleasesDoNothing) {
  m.disk.mkdir("SUB");
  start_up();
  enter_dir("SUB");
  run({Step::idle(), Step::shift(kRightShift | kLeftShift, 0), Step::idle(),
       Step::shift(0, kRightShift | kLeftShift), Step::idle(), esc()});
  EXPECT_STREQ(k().app.memo_dir, "C:\\");
  EXPECT_EQ(dir(), "C:\\SUB");
  EXPECT_TRUE(m.hw.audio.tones.empty());
}

TEST_F(CommandLoopTest, CtrlSwitchesTheSetWithTheToneOnlyTowardsCtrl) {
  start_up();
  run({Step::idle(), press(kCtrl), release(kCtrl), esc()});
  EXPECT_EQ(k().loop.ctrl_set, 1);
  EXPECT_EQ(m.text(6, 4, 9), " ARCHIVE ");
  EXPECT_EQ(m.text(6, 22, 10), " DATE/TIME");
  EXPECT_EQ(tones_of(100), 1);
  // Ctrl-F1 is a key of its own, bound to nothing.
  run({Step::idle(), ext(0x5E), press(kCtrl), Step::idle(), release(kCtrl), esc()});
  EXPECT_EQ(k().loop.ctrl_set, 0);
  EXPECT_EQ(m.text(6, 4, 9), " HELP    ");
  EXPECT_EQ(m.text(6, 22, 10), " SHELL    ");
  EXPECT_EQ(tones_of(100), 1);
}

TEST_F(CommandLoopTest, CapsLockTogglesTheMouseOnEachRiseOnly) {
  start_up();
  const struct {
    bool on;  // after this tap of Caps Lock
  } taps[] = {{true}, {true}, {false}, {false}, {true}};
  for (size_t i = 0; i < std::size(taps); ++i) {
    SCOPED_TRACE(testing::Message() << "tap " << i + 1);
    run({Step::idle(), tap_caps(), Step::idle(), esc()});
    EXPECT_EQ(k().mouse.mouse_enabled, taps[i].on ? 1 : 0);
    EXPECT_EQ(k().mouse.mouse_cursor_on, taps[i].on ? 1 : 0);
    EXPECT_EQ(m.text(75, 18, 3), taps[i].on ? "ON " : "OFF");
  }
}

TEST_F(CommandLoopTest, TabStepsTheLineModeAndRedrawsTheScreen) {
  start_up();
  const struct {
    i16 line_mode;
    int rows;
  } steps[] = {{0, 50}, {1, 25}, {0, 50}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "line mode " << s.line_mode);
    m.hw.audio.tones.clear();
    // Stopped while it waits for the next key, so that the exit steps do not run.
    EXPECT_THROW(run({tab()}), host::headless::ScriptEnded);
    EXPECT_EQ(k().app.line_mode, s.line_mode);
    EXPECT_EQ(k().pc.video.rows(), s.rows);
    EXPECT_EQ(tones_of(2000), 1);
    EXPECT_EQ(m.text(74, 4, 5), "MOUSE");
    EXPECT_EQ(m.text(3, 4, 2), "F1");
    EXPECT_EQ(m.text(24, 2, 4), "No:1");
  }
}

TEST_F(CommandLoopTest, ExitStepsPutBackCursorRepeatMarkerAndLineMode) {
  start_up();
  poke(k(), 0x45, 0x45, 69);
  run({tab(), esc()});  // ends in the 50-line mode
  EXPECT_EQ(peek(k(), 0x45, 0x45), 2);
  EXPECT_EQ(k().pc.video.cursor_start(), 0x06);
  EXPECT_EQ(k().pc.video.cursor_end(), 0x07);
  EXPECT_EQ(k().pc.keyboard.typematic_rate(), 6);
  EXPECT_EQ(k().pc.keyboard.typematic_delay(), 3);
  EXPECT_EQ(k().con.attr, 0x0F);
  EXPECT_EQ(k().pc.video.rows(), 25);  // the 50-line mode is left

  // In the 25-line mode of line_mode 1 nothing is switched: the screen stays.
  run({tab(), esc()});
  ASSERT_EQ(k().app.line_mode, 1);
  EXPECT_EQ(m.text(74, 4, 5), "MOUSE");
}

// The run as a whole: the loop's exit steps, then the end of the run goes
// back to the drive of start-up, also after the drive command changed it.
TEST(EndOfRunTest, RestoresTheDriveOfStartUp) {
  TempDir c, d;
  host::headless::Machine hw;
  host::dosfs::Drives::Config config;
  config.roots['C'] = c.path();
  config.roots['D'] = d.path();
  config.cwd = c.path();
  host::dosfs::Drives drives(config);
  Kob k(hw.bindings(&drives));
  hw.input.add({keys::F(2), keys::ch('d'), Step::idle(), keys::esc()});
  const char* argv[] = {"C:\\KOB.EXE"};
  EXPECT_EQ(kob_main(k, 1, argv), 0);
  EXPECT_EQ(std::string(k.panel.current_dir), "D:\\") << "the drive command took effect";
  EXPECT_EQ(get_drive(k), 2);
  EXPECT_EQ(peek(k, 0x45, 0x45), 2);
  EXPECT_EQ(k.pc.video.cursor_start(), 0x06);
}

TEST_F(CommandLoopTest, LettersAndDigitsOnlyRedrawTheBarAndStatus) {
  start_up();
  fake_listing(5);
  run({ch('a'), ch('7'), ch('q'), esc()});
  EXPECT_EQ(k().panel.cursor_index, 0);
  EXPECT_TRUE(m.hw.interpreter.lines.empty());
  EXPECT_EQ(m.text(24, 2, 6), "No:1  ");
}

TEST_F(CommandLoopTest, F11AndF12OnlySoundTheirTones) {
  start_up();
  run({F(11), F(12), esc()});
  ASSERT_EQ(m.hw.audio.tones.size(), 2u);
  EXPECT_EQ(m.hw.audio.tones[0].freq, 1000);
  EXPECT_EQ(m.hw.audio.tones[1].freq, 100);
}

TEST_F(CommandLoopTest, ClockIsDrawnOnLineOneInTitleColours) {
  start_up();
  run({Step::idle(), esc()});
  EXPECT_EQ(m.text(1, 1, 24), "Tue Dec 21 14:05:38 1993");
  EXPECT_EQ(m.attr(1, 1), 0x1C);
  run({Step::clock(61'000), Step::idle(), esc()});
  EXPECT_EQ(m.text(1, 1, 24), "Tue Dec 21 14:06:39 1993");
}

// Enter on the selected entry: the special entries and directories change
// directory and select row 1 of the new listing; anything else is launched.
TEST_F(CommandLoopTest, EnterChangesIntoDirectoriesAndTheSpecialEntries) {
  const struct {
    const char* what;
    int entry;
    Step key;
    const char* dir;
  } cases[] = {
      {"_____ROOT", 0, enter(), "C:\\"},
      {"_____DOWN", 1, enter(), "C:\\TOP"},
      {"a directory named like a program", 2, enter(), "C:\\TOP\\MID\\APP.EXE"},
      {"a directory, with Space", 3, space(), "C:\\TOP\\MID\\DEEP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopSession s;
    s.m.disk.mkdir("TOP/MID/APP.EXE");
    s.m.disk.mkdir("TOP/MID/DEEP");
    s.m.disk.write("TOP/MID/README.TXT", "hello\r\n");
    s.start_up();
    change_dir(s.k(), "TOP\\MID");
    scan_directory(s.k());
    draw_list(s.k());
    ASSERT_EQ(s.k().panel.file_count, 5);
    std::vector<Step> keys{home()};
    for (int i = 0; i < c.entry; ++i) keys.push_back(down());
    keys.push_back(c.key);
    // Stopped before another key's bound check can move the selection.
    EXPECT_THROW(s.run(keys), host::headless::ScriptEnded);
    EXPECT_EQ(std::string(s.k().panel.current_dir), c.dir);
    EXPECT_EQ(s.k().panel.cursor_row, 1);
    EXPECT_EQ(s.k().panel.page_top, 0);
    EXPECT_TRUE(s.m.hw.interpreter.lines.empty());
    ASSERT_FALSE(s.m.hw.audio.tones.empty());
    EXPECT_EQ(s.m.hw.audio.tones.back().freq, 20);
  }
}

TEST_F(CommandLoopTest, EnterOnAProgramGoesToTheLaunchStep) {
  m.disk.write("PROG.EXE", "MZ");
  start_up();
  run({home(), enter(), ch('x'), esc()});  // a key after the program returns
  ASSERT_EQ(m.hw.interpreter.lines.size(), 1u);
  EXPECT_NE(m.hw.interpreter.lines[0].find("PROG.EXE"), std::string::npos);
}

TEST_F(CommandLoopTest, EnterOnATextFileViewsItAndPrintAnsweredWithEscPrintsNothing) {
  m.disk.write("README.TXT", "Read me.\r\n");
  start_up();
  // The viewer waits at the end of the file; a key leaves it. F9 asks, Esc
  // answers: nothing is printed and the loop goes on to the next keys.
  run({home(), enter(), space(), F(9), esc(), down(), esc()});
  EXPECT_TRUE(m.hw.input.finished());
  EXPECT_TRUE(m.hw.printer.jobs.empty());
  EXPECT_EQ(m.text(74, 4, 5), "MOUSE");
  EXPECT_EQ(m.text(28, 4, 10), "README.TXT");
}

// With nothing selected the keys that act on the selection act on nothing;
// the others still work.
TEST_F(CommandLoopTest, EmptyTableOrSelectionPastTheEndActsOnNothing) {
  start_up();
  ASSERT_EQ(k().panel.file_count, 0);
  // Every key of both sets that acts on the entry would ask or act; none may.
  std::vector<Step> keys{enter(), space(), F(3), F(4), F(6), F(7), F(9), press(kCtrl), release(kCtrl)};
  for (int n = 1; n <= 8; ++n) keys.push_back(F(n));
  keys.push_back(F(10));
  keys.push_back(esc());
  run(keys);
  EXPECT_EQ(k().panel.cursor_index, -1);
  EXPECT_TRUE(m.hw.interpreter.lines.empty());
  EXPECT_EQ(m.text(24, 2, 33), "No:1   DIR:       C:\\   Files:  0");

  // Two places past the last entry, as a rescan may leave it: still one place
  // past after the next key, so the command has nothing to act on.
  fake_listing(22);
  k().panel.page_top = 20;
  k().panel.cursor_row = 3;
  k().loop.ctrl_set = 0;
  draw_main_screen(k());
  run({F(4), esc()});
  EXPECT_EQ(m.text(6, 4, 9), " HELP    ");
  EXPECT_EQ(m.text(31, 11, 6), "      ");  // no dialog stands there
}

// An empty table leaves row -1 to select; a go-to scan carries it into a
// listing. The next key takes the bar away from no row: the frame above the
// list stays.
TEST_F(CommandLoopTest, SelectionAboveTheListDrawsNothingOverTheFrame) {
  start_up();
  ASSERT_EQ(k().panel.file_count, 0);
  run({down(), esc()});
  m.disk.write("A.TXT", "x");
  run({Step::idle(), press(kLeftShift), release(kLeftShift), Step::idle(), ch('x'), esc()});
  ASSERT_EQ(k().panel.file_count, 1);
  EXPECT_EQ(m.row(3).substr(17, 55), "\xDA" + std::string(53, '\xC4') + "\xBF");
  EXPECT_EQ(m.text(26, 4, 12), "       A.TXT");
  EXPECT_EQ(m.attr(20, 4), 0x29);  // the bar on entry 0
}

}  // namespace
}  // namespace kob::test
