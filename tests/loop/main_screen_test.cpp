/*
 * Checks how the main screen looks after start-up, after keys that switch its set or colours, with
 * an overlong memorized directory and in the 50-line mode. Each test brings a headless machine to
 * a known state, runs scripted keys through the command loop and then reads the screen, either as
 * a whole golden picture or cell by cell.
 */
#include "golden.h"
#include "loop_fixture.h"

namespace kob::test {
namespace {

using namespace keys;
using host::kAlt;
using host::kCtrl;

// A small subdirectory, so that the special entries show too.
struct FixtureSession : LoopSession {
  // Repeats the steps of start_up, with the files written first and the directory changed before
  // get_cwd, so that WORK is both the current and the memorized directory.
  void start_in_fixture() {
    m.disk.write("WORK/README.TXT", "Read me.\r\n");
    m.disk.write("WORK/DATA.BIN", std::string(1234, 'x'));
    m.disk.write("WORK/PROG.EXE", "MZ");
    m.disk.mkdir("WORK/TOOLS");
    poke(k(), 0x40, 0x17, 0x0080);
    set_text_mode(k(), 3);
    screen_init(k());
    change_dir(k(), "WORK");
    get_cwd(k(), k().app.memo_dir, sizeof k().app.memo_dir);
    draw_main_screen(k());
    scan_directory(k());
    draw_list(k());
  }
};

class MainScreenTest : public LoopTest {};

TEST(MainScreenGolden, FixtureDirectoryInBothSetsAndAfterEachPreset) {
  const struct {
    const char* golden;
    std::vector<Step> steps;
    u8 bar;  // the selection bar's attribute
  } cases[] = {
      {"normal_set", {Step::idle(), down(), down(), esc()}, 0x29},
      {"ctrl_set", {Step::idle(), down(), press(kCtrl), release(kCtrl), esc()}, 0x29},
      {"preset_b", {Step::idle(), press(kAlt), release(kAlt), esc()}, 0x1F},
      {"preset_a", {Step::idle(), press(kAlt), release(kAlt), press(kAlt), release(kAlt), esc()}, 0x1A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // A new machine for each case, since the set, the colours and the selection would otherwise
    // carry over.
    FixtureSession t;
    t.start_in_fixture();
    t.run(c.steps);
    expect_golden_screen(t.m, c.golden);
    // The list begins on screen row 4, so cursor_row 2 is looked up on row 6.
    EXPECT_EQ(t.m.attr(30, 4 + t.k().panel.cursor_row), c.bar);
  }
}

TEST_F(MainScreenTest, GoldenEmptyRootBeforeAndAfterTheFirstKey) {
  start_up();
  expect_golden_screen(m, "start_up_empty");
  // Drawn before the first scan: an empty directory and no files.
  EXPECT_EQ(m.text(24, 2, 33), "No:2   DIR:             Files:  0");
  // Drawn again now that the scan has run; the picture above still showed the state before it.
  draw_main_screen(k());
  EXPECT_EQ(k().con.attr, 0x0A);  // left in the label colours
  run({Step::idle(), esc()});
  expect_golden_screen(m, "empty_root");
}

TEST_F(MainScreenTest, LongMemorizedDirectoryRunsOntoLineTwoUntilTheNextKey) {
  start_up();
  strcpy(k().app.memo_dir, "C:\\A_LONG_DIRECTORY\\AND_A_LONGER_ONE");  // 36 characters
  draw_main_screen(k());
  // From column 58 only 23 of the 36 characters fit on line one; the other 13 wrap to line two,
  // which leaves columns 14 to 80, 67 cells, blank.
  EXPECT_EQ(m.text(58, 1, 23), "C:\\A_LONG_DIRECTORY\\AND");
  EXPECT_EQ(m.text(1, 2, 13), "_A_LONGER_ONE");
  EXPECT_EQ(m.text(14, 2, 67), std::string(67, ' '));  // the status text is blanked
  EXPECT_EQ(m.attr(80, 2), 0x1C);
  run({ch('x'), esc()});
  EXPECT_EQ(m.text(24, 2, 4), "No:1");
}

TEST_F(MainScreenTest, FiftyLineModeKeepsTheLayoutOnRowsOneTo25) {
  start_up();
  // The script runs out while the loop waits for a key. Ending with Esc would run the exit steps,
  // which go back to 25 lines.
  EXPECT_THROW(run({tab()}), host::headless::ScriptEnded);
  ASSERT_EQ(k().pc.video.rows(), 50);
  EXPECT_EQ(m.ch(2, 25), 192);  // the frames still end on row 25
  for (int row = 26; row <= 50; ++row) {
    std::string blank;
    for (int c = 1; c <= 80; ++c) blank += char(m.ch(c, row));
    EXPECT_EQ(blank, std::string(80, ' ')) << "row " << row;
  }
}

}  // namespace
}  // namespace kob::test
