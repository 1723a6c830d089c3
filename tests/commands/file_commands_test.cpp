/*
 * Runs the file commands against a scratch disk with scripted input and checks what they leave on
 * the screen, the speaker, the cursor and the disk. The usual test fills WORK, draws the listing,
 * selects an entry, queues the keys, opens the dialog as the command loop would and then calls the
 * command itself. A command that wants more input than was queued ends in ScriptEnded, which lets
 * a test look at a question while it waits. Snapshots of the dialog's cells belong after the
 * listing is drawn and before the dialog opens, or they cannot show that the screen was restored.
 */
#include "commands/file_commands.h"

#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/attribute_commands.h"
#include "commands/file_time.h"
#include "commands/shell_launch.h"
#include "host/interpreter/copy_command.h"
#include "loop/loop_steps.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "viewer/viewer.h"

namespace kob {
namespace {

using namespace test;


// Gives each command something to succeed or fail on: A.TXT for the file commands, the empty SUB
// that RMDIR can remove, FULL whose file makes RMDIR fail, and DEST to copy into.
void fill(TestMachine& m) {
  m.disk.write("WORK/A.TXT", "alpha\n");
  m.disk.mkdir("WORK/SUB");
  m.disk.write("WORK/FULL/F.TXT", "f\n");
  m.disk.mkdir("WORK/DEST");
}

// COPY lines run through the built-in COPY on the machine's own drives.
void real_copy(TestMachine& m) {
  // substr(5) cuts off "COPY ", so "COPY A.TXT DEST" reaches the built-in as "A.TXT DEST"; a line
  // shorter than five characters would throw. The drives are looked up through m at each call, so
  // m must outlive the handler.
  m.hw.interpreter.handler = [&m](std::string_view line, host::InterpreterSession& s) {
    return host::interpreter::copy_command(*m.drives, *m.drives, line.substr(5), s);
  };
}

using Command = void (*)(PanelScreen&);

// One command with what it takes to confirm it. The check in done must be false on a freshly
// filled disk, because cancelled runs expect false from it.
struct CommandCase {
  const char* what;
  Command cmd;
  const char* entry;
  std::vector<Step> after_yes;  // what the confirmed command reads further
  std::function<bool(TestMachine&)> done;  // whether its action happened on disk
};

// Lets the 1000 ms for which COPY's message is held run out by the clock. A key would end the hold
// too, but it would stay in the keyboard buffer.
const Step kIdleAfterMessage[] = {Step::clock(1000), Step::idle()};

std::vector<CommandCase> command_cases() {
  std::vector<Step> copy_keys = typed("DEST\r");
  copy_keys.insert(copy_keys.end(), std::begin(kIdleAfterMessage), std::end(kIdleAfterMessage));
  return {
      {"DELETE", delete_cmd, "A.TXT", {}, [](TestMachine& m) { return !m.disk.exists("WORK/A.TXT"); }},
      {"RMDIR", rmdir_cmd, "SUB", {}, [](TestMachine& m) { return !m.disk.exists("WORK/SUB"); }},
      {"RENAME", rename_cmd, "A.TXT", typed("B.TXT\r"),
       [](TestMachine& m) { return m.disk.exists("WORK/B.TXT") && !m.disk.exists("WORK/A.TXT"); }},
      {"MKDIR", mkdir_cmd, "A.TXT", typed("NEWDIR\r"), [](TestMachine& m) { return m.disk.exists("WORK/NEWDIR"); }},
      {"COPY", copy_cmd, "A.TXT", copy_keys,
       [](TestMachine& m) { return m.disk.read("WORK/DEST/A.TXT") == "alpha\n"; }},
  };
}

// An answer to a command's question; mouse tells whether the mouse is switched on for that run.
struct Answer {
  const char* what;
  bool mouse;
  Step step;
  bool yes;
};

const Answer kAnswers[] = {
    {"Esc", false, keys::esc(), false},
    {"Space", false, keys::space(), false},
    {"left button", true, Step::mouse(40, 13, 0, true), false},
    {"middle button", true, Step::mouse(40, 13, 2, true), false},
    {"Enter", false, keys::enter(), true},
    {"right button", true, Step::mouse(40, 13, 1, true), true},
};

// Five commands by six answers make 30 runs, each on a fresh machine because a confirmed command
// changes the disk.
TEST(FileCommandsTest, EachCommandConfirmedAndCancelled) {
  for (const CommandCase& c : command_cases())
    for (const Answer& a : kAnswers) {
      SCOPED_TRACE(std::string(c.what) + " answered with " + a.what);
      TestMachine m("WORK");
      fill(m);
      real_copy(m);
      show_listing(m);
      ASSERT_TRUE(select_entry(m, c.entry));
      m.k().mouse.mouse_enabled = a.mouse ? 1 : 0;
      set_cursor_shape(m.k(), 1);
      const std::vector<u8> before = dialog_area(m);
      const std::vector<std::string> disk_before = disk_state(m.disk);

      add(m, {a.step});
      // A cancelled command reads nothing after the answer, so further keys would be left over and
      // fail the finished() check.
      if (a.yes) add(m, c.after_yes);
      open_dialog(m.k());
      c.cmd(m.k());

      EXPECT_TRUE(m.hw.input.finished());
      EXPECT_EQ(c.done(m), a.yes);
      if (!a.yes) {
        EXPECT_EQ(disk_state(m.disk), disk_before);
      }
      ASSERT_FALSE(m.hw.audio.tones.empty());
      EXPECT_EQ(m.hw.audio.tones[0].freq, 100);
      EXPECT_EQ(m.hw.audio.tones[0].length, 4);
      // DELETE keeps the cursor shape; the others end with it hidden.
      EXPECT_EQ(cursor_shape(m), c.cmd == delete_cmd ? 0x0607 : 0x2000);
      // COPY cannot be held to the snapshot, since it redraws the whole main screen. Character
      // 218, a box's upper left corner, must be gone from the dialog's place.
      if (c.cmd == copy_cmd) {
        // Closed first, then the main screen drawn anew over a cleared list area.
        EXPECT_NE(m.ch(32, 12), 218);
        EXPECT_EQ(m.text(33, 13, 27), std::string(27, ' '));
      } else {
        EXPECT_EQ(dialog_area(m), before);
      }
    }
}

struct Question {
  Command cmd;
  const char* entry;
  const char* lines[3];
  int shape;  // cursor shape while the question waits
};

// No input is queued, so each command draws its question and throws at the first wait, leaving the
// three lines and the cursor shape as the user would see them.
TEST(FileCommandsTest, QuestionsAndCursorWhileWaiting) {
  const Question cases[] = {
      {delete_cmd, "A.TXT", {"DELETE [A.TXT] ?", "<ESC> Exit.", "<ENTER> DELETE File."}, 0x0607},
      {rename_cmd, "A.TXT", {"RENAME [A.TXT] ?", "<ESC> Exit.", "<ENTER> RENAME file."}, 0x0007},
      {copy_cmd, "A.TXT", {"COPY [A.TXT] ?", "<ESC> Exit.", "<ENTER> COPY file."}, 0x0007},
      {mkdir_cmd, "A.TXT", {"MAKE DIR ?", "<ESC> Exit.", "<ENTER> MAKE DIR."}, 0x0007},
      {rmdir_cmd, "SUB", {"DELETE [SUB] ?", "<ESC> Exit.", "<ENTER> DELETE file."}, 0x0007},
  };
  for (const Question& q : cases) {
    SCOPED_TRACE(q.lines[0]);
    TestMachine m("WORK");
    fill(m);
    show_listing(m);
    ASSERT_TRUE(select_entry(m, q.entry));
    set_cursor_shape(m.k(), 1);
    open_dialog(m.k());
    EXPECT_THROW(q.cmd(m.k()), host::headless::ScriptEnded);
    for (int i = 0; i < 3; ++i) {
      std::string want = q.lines[i];
      // The comparison covers all 27 columns, so remains of a longer text behind the question
      // would fail it too.
      EXPECT_EQ(m.text(33, 13 + i, 27), want + std::string(27 - want.size(), ' '));
    }
    EXPECT_EQ(cursor_shape(m), q.shape);
  }
}

TEST(FileCommandsTest, PromptsForTheNewNameAndTheDestination) {
  struct Case {
    Command cmd;
    const char* title;
  } cases[] = {{rename_cmd, " * * New name * *"}, {mkdir_cmd, " * * New name * *"}, {copy_cmd, " * * WHERE * *"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TestMachine m("WORK");
    fill(m);
    show_listing(m);
    ASSERT_TRUE(select_entry(m, "A.TXT"));
    m.script({keys::enter(), keys::ch('x')});
    open_dialog(m.k());
    EXPECT_THROW(c.cmd(m.k()), host::headless::ScriptEnded);
    std::string want = c.title;
    EXPECT_EQ(m.text(33, 13, 27), want + std::string(27 - want.size(), ' '));
    // The blank after the x shows that the question's second line, "<ESC> Exit.", was cleared
    // before the typing began.
    EXPECT_EQ(m.text(33, 14, 2), "x ");
  }
}

// In each key string the first Enter confirms the question and the rest answers the prompt, so
// "\r\r" gives an empty name. That all keys are used up shows that the command got past its
// question before it failed.
TEST(FileCommandsTest, BadInputLeavesTheDiskAsItWas) {
  struct Case {
    const char* what;
    Command cmd;
    const char* entry;
    std::vector<Step> keys;
  } cases[] = {
      {"RENAME onto an existing name", rename_cmd, "A.TXT", typed("\rSUB\r")},
      {"RENAME to an empty name", rename_cmd, "A.TXT", typed("\r\r")},
      {"RENAME to a name DOS refuses", rename_cmd, "A.TXT", typed("\rB*?.TXT\r")},
      {"MKDIR of an existing name", mkdir_cmd, "A.TXT", typed("\rFULL\r")},
      {"MKDIR of an empty name", mkdir_cmd, "A.TXT", typed("\r\r")},
      {"MKDIR of a name DOS refuses", mkdir_cmd, "A.TXT", typed("\rA|B\r")},
      {"RMDIR of a directory that is not empty", rmdir_cmd, "FULL", typed("\r")},
      {"RMDIR of a file", rmdir_cmd, "A.TXT", typed("\r")},
      {"DELETE of a directory", delete_cmd, "SUB", typed("\r")},
      {"COPY onto a drive that does not exist", copy_cmd, "A.TXT", typed("\rQ:\r")},
      {"COPY onto itself", copy_cmd, "A.TXT", typed("\r\r")},
      {"COPY onto a read-only file", copy_cmd, "A.TXT", typed("\rRO.TXT\r")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m("WORK");
    fill(m);
    m.disk.write("WORK/RO.TXT", "kept\n");
    // Mode 0444 makes the host refuse the overwrite. The snapshot below holds names and contents
    // but no modes, so what it guards is the text "kept".
    chmod((m.disk.path() + "/WORK/RO.TXT").c_str(), 0444);
    real_copy(m);
    show_listing(m);
    ASSERT_TRUE(select_entry(m, c.entry));
    const std::vector<std::string> before = disk_state(m.disk);
    const std::vector<u8> cells = dialog_area(m);
    add(m, c.keys);
    if (c.cmd == copy_cmd) add(m, {Step::clock(1000), Step::idle()});
    open_dialog(m.k());
    c.cmd(m.k());
    EXPECT_EQ(disk_state(m.disk), before);
    EXPECT_TRUE(m.hw.input.finished());
    // The screen is left usable: the dialog gone, or the main screen drawn anew after COPY.
    if (c.cmd == copy_cmd) {
      EXPECT_NE(m.ch(32, 12), 218);
      EXPECT_EQ(m.ch(2, 3), 218);
    } else {
      EXPECT_EQ(dialog_area(m), cells);
    }
  }
}

TEST(FileCommandsTest, CopyMessagesStayInViewBeforeTheScreenIsRedrawn) {
  TestMachine m("WORK");
  fill(m);
  real_copy(m);
  show_listing(m);
  ASSERT_TRUE(select_entry(m, "A.TXT"));
  // The first idle step comes before the clock moves, while the message is still held; the clock
  // step then ends the hold.
  m.script({keys::enter(), keys::ch('Q'), keys::ch(':'), keys::enter(), Step::idle(), Step::clock(1000), Step::idle()});
  open_dialog(m.k());
  copy_cmd(m.k());
  // The frame shown last, while the message was held, carries it.
  EXPECT_NE(m.hw.display.text().find("Invalid drive specification"), std::string::npos) << m.hw.display.text();
  // screen() reads the machine's present cells, where the redrawn main screen has replaced the
  // message; the display still has the frame it was last given.
  EXPECT_EQ(m.screen().find("Invalid drive specification"), std::string::npos);
  EXPECT_TRUE(m.hw.input.finished());
}

// The built-in COPY is not connected here; only the line handed to the interpreter counts. The
// second case queues no final Enter: the prompt ends by itself at the 13th character, M, which
// makes a line of 5 + 12 + 1 + 13 = 31 characters.
TEST(FileCommandsTest, CopyCommandText) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
  } cases[] = {
      {"A.TXT", "\r\r", "COPY A.TXT "},  // the blank stays
      {"ABCDEFGH.TXT", "\rABCDEFGHIJKLM", "COPY ABCDEFGH.TXT ABCDEFGHIJKLM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TestMachine m;
    m.disk.write(c.name);
    show_listing(m);
    m.list_one(c.name);
    add(m, typed(c.keys));
    open_dialog(m.k());
    copy_cmd(m.k());
    ASSERT_EQ(m.hw.interpreter.lines.size(), 1u);
    EXPECT_EQ(m.hw.interpreter.lines[0], c.line);
    EXPECT_EQ(m.hw.interpreter.lines[0].size(), c.line.size());
  }
}

// The labels are asked about, so that the Esc that leaves the question stays
// in the dialog; confirmed, they still touch nothing, not even a host file
// that carries their text.
TEST(FileCommandsTest, TheLabelsAndPlacesOutsideTheTableAreNeverActedOn) {
  // MKDIR is left out because its question does not concern the selected entry.
  const Command cmds[] = {delete_cmd, rename_cmd, rmdir_cmd, copy_cmd};
  struct Place {
    const char* label;
    int index;
  } places[] = {{"_____ROOT", -2}, {"_____DOWN", -2}, {nullptr, -1}, {nullptr, 0}};
  for (Command cmd : cmds)
    for (const Place& place : places) {
      TestMachine m("WORK");
      fill(m);
      // Host files that carry the labels' text.
      m.disk.write("WORK/_____ROOT", "root\n");
      m.disk.write("WORK/_____DOWN", "down\n");
      m.disk.mkdir("WORK/_____ROOT.D");
      show_listing(m);
      Panel& p = m.k().panel;
      if (place.label) {
        ASSERT_TRUE(select_entry(m, place.label));
      } else {
        // -1 stays as it is, before the table; 0 stands for file_count, the first place past its
        // end.
        p.cursor_index = i16(place.index < 0 ? -1 : p.file_count);
      }
      SCOPED_TRACE(testing::Message() << "entry " << p.cursor_index);
      const std::vector<u8> before = dialog_area(m);
      const std::vector<std::string> disk_before = disk_state(m.disk);
      // The same keys serve all four commands, and some leave part of them unread, so this test
      // does not check that the script is finished.
      add(m, typed("\r_____ROOT\r"));
      open_dialog(m.k());
      cmd(m.k());
      EXPECT_EQ(disk_state(m.disk), disk_before);
      EXPECT_TRUE(m.hw.interpreter.lines.empty());
      if (place.label) {
        EXPECT_EQ(m.hw.audio.tones.size(), 1u) << "the question is asked";
      } else {
        EXPECT_TRUE(m.hw.audio.tones.empty()) << "nothing is asked";
      }
      if (cmd != copy_cmd) {
        EXPECT_EQ(dialog_area(m), before);
      }
    }
}

TEST(FileCommandsTest, DriveTakesOneLetterWithoutShowingIt) {
  struct Case {
    std::vector<Step> keys;
    int drive;
  } cases[] = {
      {{keys::ch('c')}, 2}, {{keys::ch('C')}, 2}, {{keys::ch('z')}, 3}, {{keys::ch('Z')}, 3},
      {{keys::ch('5')}, 3}, {{keys::esc()}, 3},  {{keys::F(1)}, 3},     {{keys::ch('q')}, 3},
  };
  for (const auto& c : cases) {
    TestMachine m;
    std::string other = m.disk.mkdir("OTHER");
    host::dosfs::Drives::Config config;
    config.roots['C'] = m.disk.path();
    config.roots['D'] = other;
    config.cwd = other;
    m.drives = std::make_unique<host::dosfs::Drives>(config);
    m.kob = std::make_unique<Kob>(m.hw.bindings(m.drives.get()));
    show_listing(m);
    // Drives count from 0 = A, so the run starts on D: and only c or C may move it, to 2. The
    // other keys must leave it at 3.
    ASSERT_EQ(get_drive(m.k()), 3);
    const std::vector<u8> before = dialog_area(m);
    add(m, c.keys);
    open_dialog(m.k());
    change_drive_cmd(m.k());
    SCOPED_TRACE(testing::Message() << "drive " << c.drive);
    EXPECT_EQ(get_drive(m.k()), c.drive);
    EXPECT_TRUE(m.hw.audio.tones.empty());
    // F1 arrives as two values, 0 and then its scan code. Had the command read only the first, the
    // second would wait in pending_scan and be taken for the next key.
    EXPECT_EQ(m.k().con.pending_scan, -1) << "an extended key is taken whole";
    EXPECT_EQ(dialog_area(m), before);
  }
}

TEST(FileCommandsTest, DriveQuestionStandsOnTheSecondLine) {
  TestMachine m;
  show_listing(m);
  open_dialog(m.k());
  // With nothing queued the command stops at its question, before a letter is read.
  EXPECT_THROW(change_drive_cmd(m.k()), host::headless::ScriptEnded);
  EXPECT_EQ(m.text(33, 13, 27), std::string(27, ' '));
  EXPECT_EQ(m.text(33, 14, 20), "  DRIVE A:,B:,C...: ");
}

// A name that came to mean another host file since the scan is acted on by no
// command: each says "File not found" and leaves the disk as it is.
TEST(FileCommandsTest, AnEntryReplacedSinceTheScanIsNotActedOn) {
  struct Case {
    const char* what;
    std::function<void(Kob&)> cmd;
    bool dialog;  // the loop opens the dialog first
    const char* entry;
    std::string keys;  // up to the message, which Esc then closes
  } cases[] = {
      {"DELETE", [](Kob& k) { delete_cmd(k); }, true, "A.TXT", "\r"},
      {"RENAME", [](Kob& k) { rename_cmd(k); }, true, "A.TXT", "\rB.TXT\r"},
      {"COPY", [](Kob& k) { copy_cmd(k); }, true, "A.TXT", "\rDEST\r"},
      {"RMDIR", [](Kob& k) { rmdir_cmd(k); }, true, "SUB", "\r"},
      {"PROTECT", [](Kob& k) { protect_cmd(k); }, false, "A.TXT", ""},
      {"date and time", [](Kob& k) { edit_file_time(k); }, true, "A.TXT", ""},
      {"PRINT", [](Kob& k) { print_cmd(k); }, true, "A.TXT", "\r"},
      {"view", [](Kob& k) { launch_entry(k); }, false, "A.TXT", ""},
      {"change directory", [](Kob& k) { enter_selected(k); }, false, "SUB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m("WORK");
    fill(m);
    real_copy(m);
    show_listing(m);
    ASSERT_TRUE(select_entry(m, c.entry));
    // Another program puts a new file (or directory) under the same name.
    const std::string at = m.disk.path() + "/WORK/";
    if (c.entry == std::string("SUB")) {
      m.disk.mkdir("WORK/NEWSUB");
    } else {
      m.disk.write("WORK/NEW", "theirs\n");
    }
    // The newcomer is made beside the old entry and then renamed over it. Both exist at once, so
    // they cannot be the same host file, as might happen if the old one were deleted first. For
    // directories the rename works only because SUB is empty.
    ASSERT_EQ(rename((at + (c.entry == std::string("SUB") ? "NEWSUB" : "NEW")).c_str(), (at + c.entry).c_str()), 0);
    // Taken after the swap, so it is the newcomer's "theirs" that must survive the command.
    const std::vector<std::string> before = disk_state(m.disk);
    add(m, typed(c.keys));
    add(m, {keys::esc()});
    if (c.dialog) open_dialog(m.k());
    c.cmd(m.k());
    EXPECT_EQ(disk_state(m.disk), before);
    EXPECT_NE(m.hw.display.text().find("File not found"), std::string::npos);
    // The Esc queued last must have been read, which shows that the message waited for it.
    EXPECT_TRUE(m.hw.input.finished());
  }
}

}  // namespace
}  // namespace kob
