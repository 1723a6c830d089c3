/*
 * Drives launch_entry, enter_selected and shell_prompt on a simulated machine, then checks which
 * command lines reached the interpreter, what is on the screen and whether scripted keys are left
 * over. A test builds a fresh Launching, lists an entry or opens the dialog, and feeds it keys.
 * When the keys run out, ScriptEnded cuts off the code under test, so an empty script freezes it
 * at its first wait and the screen can be read in that state. Interpreter handlers look at the
 * machine from inside the run, before the main screen is drawn again.
 */
#include "commands/shell_launch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "loop/loop_steps.h"
#include "panel/scan.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace kob {
namespace {

using host::headless::ScriptEnded;
using test::Step;
using test::TestMachine;
namespace keys = test::keys;

struct Launching {
  Launching() { set_text_mode(m.k(), 3); }
  void select(const char* name, const char* attr = "....") { m.list_one(name, attr); }
  // Runs f until it returns (true) or the script runs out (false).
  template <class F>
  bool until_done(std::initializer_list<Step> steps, F f) {
    m.script(steps);
    try {
      f(m.k());
      return true;
    } catch (const ScriptEnded&) {
      // ScriptEnded unwinds f but not m, so screen, tones and interpreter lines stay as they were
      // at the wait.
      return false;
    }
  }
  // The rescan that launch_entry asks for, applied as Enter applies it.
  bool launch(std::initializer_list<Step> steps) {
    // True says only that no wait ran out of keys, not that anything was launched: with no entry
    // selected it is true as well. The rescan is flagged here, not carried out.
    return until_done(steps, [](Kob& k) {
      if (launch_entry(k)) k.loop.rescan = 1;
    });
  }
  bool shell(std::initializer_list<Step> steps) {
    open_dialog(m.k());
    return until_done(steps, shell_prompt);
  }
  const std::vector<std::string>& lines() const { return m.hw.interpreter.lines; }
  bool asking() const { return m.text(33, 13, 15) == "<ENTER> EXECUTE"; }
  bool viewing() const { return m.text(30, 25, 6) == "Page:0"; }
  TestMachine m;
};

enum class Decision { Run, Ask, View };

TEST(LaunchTest, TheLastMatchingExtensionDecides) {
  // An extension counts anywhere in the name, not just at its end: A.COM.TXT and A.EXEC both run.
  // Of two that match, the later one decides, so A.EXE.BAT asks and A.BAT.COM runs. LOW.exe is
  // viewed because case matters, and EXE because the dot does.
  const struct {
    const char* name;
    Decision d;
  } cases[] = {
      {"SETUP.EXE", Decision::Run}, {"EDIT.COM", Decision::Run},   {"AUTOEXEC.BAT", Decision::Ask},
      {"README.TXT", Decision::View}, {"NOEXT", Decision::View},   {"A.EX", Decision::View},
      {"LOW.exe", Decision::View},  {"A.EXE.BAT", Decision::Ask},  {"A.BAT.COM", Decision::Run},
      {"A.COM.TXT", Decision::Run}, {"A.EXEC", Decision::Run},     {"EXE", Decision::View},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launching l;
    l.m.disk.write(c.name, "text");
    l.select(c.name);
    l.launch({});  // stops at the first wait: the key after a run, the question, the viewer's key
    EXPECT_EQ(l.lines(), c.d == Decision::Run ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    EXPECT_EQ(l.asking(), c.d == Decision::Ask);
    EXPECT_EQ(l.viewing(), c.d == Decision::View);
  }
}

TEST(LaunchTest, ADirectoryNamedLikeAProgramIsEnteredNotRun) {
  Launching l;
  l.m.disk.mkdir("X.EXE");
  // A real scan replaces list_one here, so that the entry is known as a directory from the disk
  // itself. As a file, the same name would match .EXE and run.
  scan_directory(l.m.k());
  ASSERT_EQ(l.m.k().panel.file_count, 1);
  l.m.k().panel.cursor_index = 0;
  enter_selected(l.m.k());
  EXPECT_TRUE(l.lines().empty());
  char cwd[66];
  get_cwd(l.m.k(), cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "C:\\X.EXE");
}

TEST(LaunchTest, RunClearsTheScreenRunsTheNameAloneWaitsForAKeyAndRedraws) {
  Launching l;
  l.m.disk.write("GAME.EXE", "MZ");
  l.select("GAME.EXE");
  l.m.k().loop.rescan = 0;
  put_text_direct(l.m.k(), 1, 5, 0x1E, "old screen text");
  std::string screen_during;
  u16 cursor_during = 0;
  l.m.hw.interpreter.handler = [&](std::string_view, host::InterpreterSession& s) {
    screen_during = l.m.screen();
    // Start line in the high byte, end line in the low one: 6 and 7 give 0x0607.
    cursor_during = u16(l.m.k().pc.video.cursor_start() << 8 | l.m.k().pc.video.cursor_end());
    s.print("Game over\n");
    return 0;
  };
  // The handler has printed and returned, then the wait for a key finds the script empty, so false
  // here proves that the wait exists.
  EXPECT_FALSE(l.launch({}));
  for (size_t i = 0; i < screen_during.size(); ++i)
    ASSERT_TRUE(screen_during[i] == ' ' || screen_during[i] == '\n') << "cleared before the run";
  EXPECT_EQ(cursor_during, 0x0607) << "underline cursor";
  EXPECT_EQ(l.m.text(1, 1, 9), "Game over") << "the program's output stays until the key";
  EXPECT_EQ(l.m.attr(1, 1), 0x07);

  Launching r;
  r.m.disk.write("GAME.EXE", "MZ");
  r.select("GAME.EXE");
  r.m.k().loop.rescan = 0;
  // Down arrives as two reads, 0 and then 0x50. The wait takes the first, so 0x50 is still there
  // for read_key below.
  EXPECT_TRUE(r.launch({keys::down()}));
  EXPECT_EQ(r.lines(), std::vector<std::string>{"GAME.EXE"});
  EXPECT_EQ(r.m.k().loop.rescan, 1);
  EXPECT_EQ(read_key(r.m.k()), 0x50) << "of an extended key only the 0 is taken";
  EXPECT_NE(r.m.text(1, 3, 80), std::string(80, ' ')) << "the main screen is drawn again";
}

TEST(LaunchTest, TheBatchQuestion) {
  const struct {
    Step answer;
    Decision then;
    bool rescan;
  } cases[] = {
      {keys::esc(), Decision::Ask, false},
      {keys::space(), Decision::View, true},
      {keys::enter(), Decision::Run, true},
  };
  for (const auto& c : cases) {
    Launching l;
    l.m.disk.write("AUTOEXEC.BAT", "@ECHO OFF\r\n");
    l.select("AUTOEXEC.BAT");
    l.m.k().loop.rescan = 0;
    put_text_direct(l.m.k(), 30, 12, 0x2A, "under the dialog");
    // The spare x ends the viewer or the wait after the run. After Esc it stays unread, which the
    // finished check below relies on.
    EXPECT_TRUE(l.launch({c.answer, keys::ch('x')}));
    EXPECT_EQ(l.lines(), c.then == Decision::Run ? std::vector<std::string>{"AUTOEXEC.BAT"}
                                                 : std::vector<std::string>{});
    EXPECT_EQ(l.m.k().loop.rescan, c.rescan ? 1 : 0);
    if (c.then == Decision::Ask) {
      EXPECT_EQ(l.m.text(30, 12, 16), "under the dialog") << "the dialog's cells come back";
      EXPECT_FALSE(l.m.hw.input.finished()) << "nothing waits for a key after Esc";
    }
    ASSERT_FALSE(l.m.hw.audio.tones.empty());
    EXPECT_EQ(l.m.hw.audio.tones.front().freq, 100);
  }
}

TEST(LaunchTest, NoEntrySelectedDoesNothing) {
  Launching l;
  l.select("SETUP.EXE");
  // One entry is listed, so 0 is the sole valid index and these two lie just outside each end.
  for (i16 index : {i16(-1), i16(1)}) {
    l.m.k().panel.cursor_index = index;
    EXPECT_TRUE(l.launch({}));
    EXPECT_TRUE(l.lines().empty());
  }
}

TEST(ShellTest, AnyAnswerStaysAndOnlyTheDialogGoes) {
  // Two characters end the prompt without Enter, while a single one needs it. Any text stays, not
  // just No: ab does as well.
  const std::vector<std::vector<Step>> answers = {
      {keys::ch('N'), keys::ch('o')},
      {keys::ch('N'), keys::enter()},
      {keys::ch('x'), keys::enter()},
      {keys::ch('a'), keys::ch('b')},
  };
  for (const auto& answer : answers) {
    Launching l;
    put_text_direct(l.m.k(), 30, 12, 0x2A, "under the dialog");
    open_dialog(l.m.k());
    for (const Step& s : answer) l.m.hw.input.add(s);
    // Called without until_done, so a prompt that waits for more keys than it was given throws and
    // fails the test.
    shell_prompt(l.m.k());
    EXPECT_TRUE(l.lines().empty());
    EXPECT_EQ(l.m.text(30, 12, 16), "under the dialog");
    EXPECT_TRUE(l.m.hw.input.finished());
  }
}

TEST(ShellTest, TheDialogAsksWithItsTexts) {
  Launching l;
  EXPECT_FALSE(l.shell({}));
  EXPECT_EQ(l.m.text(33, 13, 15), "RETURN TO DOS ?");
  EXPECT_EQ(l.m.text(33, 14, 18), "Type 'No' to stay.");
  EXPECT_EQ(l.m.text(33, 15, 18), "<ENTER> DOS SHELL.");
  ASSERT_EQ(l.m.hw.audio.tones.size(), 1u);
  EXPECT_EQ(l.m.hw.audio.tones[0].freq, 100);
}

TEST(ShellTest, TheEmptyAnswerRunsTheInterpreterThenRedrawsTheMainScreen) {
  // Esc erases what was typed and the answer goes on: still empty at Enter.
  for (const auto& answer : {std::vector<Step>{keys::enter()}, std::vector<Step>{keys::ch('N'), keys::esc(), keys::enter()}}) {
    Launching l;
    std::string top;
    int col = 0, row = 0;
    u8 attr = 0;
    l.m.hw.interpreter.handler = [&](std::string_view, host::InterpreterSession&) {
      top = l.m.text(1, 1, 21);
      attr = l.m.attr(1, 1);
      col = cursor_column(l.m.k());
      row = cursor_line(l.m.k());
      return 0;
    };
    open_dialog(l.m.k());
    for (const Step& s : answer) l.m.hw.input.add(s);
    shell_prompt(l.m.k());
    EXPECT_EQ(l.lines(), std::vector<std::string>{""});
    EXPECT_EQ(top, "Type Exit to Return !");
    EXPECT_EQ(attr, 0x0C);
    // The message is 21 characters long, which leaves the cursor in column 22; the line feed then
    // changes only the row, from 1 to 2.
    EXPECT_EQ(col, 22) << "the line feed goes down without going back to column 1";
    EXPECT_EQ(row, 2);
    EXPECT_NE(l.m.text(1, 3, 80), std::string(80, ' ')) << "the main screen is drawn again";
    TextInfo t = text_info(l.m.k());
    EXPECT_EQ(t.wintop, 1);
    EXPECT_EQ(t.winbottom, 25);
  }
}

}  // namespace
}  // namespace kob
