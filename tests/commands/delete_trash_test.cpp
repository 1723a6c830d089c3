// DELETE with the Trash asked for: the same dialog, and where no Trash can
// take the file, the dialog says so and waits before it closes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command_fixture.h"
#include "commands/file_commands.h"
#include "commands/list_file.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/copy_command.h"

namespace kob {
namespace {

using namespace test;

// The machine's drive C: again, with the Trash on; data_home below the disk.
void trash_on(TestMachine& m, const std::string& data_home) {
  host::Settings s;
  s.trash = "on";
  s.data_home = m.disk.path() + "/" + data_home;
  host::dosfs::Drives::Config c;
  c.roots['C'] = m.disk.path();
  c.cwd = m.disk.path() + "/WORK";
  c.trash = host::dosfs::trash_config_from(s);
  auto drives = std::make_unique<host::dosfs::Drives>(c);
  // Replacing the Kob before the drives matters: the old Kob's bindings may still point at the old
  // drives, which the next line destroys. Moving the unique_ptr leaves the new drives at the same
  // address, so the pointers given here stay valid.
  m.kob = std::make_unique<Kob>(m.hw.bindings(drives.get(), drives.get()));
  m.drives = std::move(drives);
}

// Fills to the 27 columns read from a dialog line: a text of 25 characters gets two blanks. A text
// longer than 27 would wrap the unsigned subtraction to a huge count and make std::string throw.
std::string padded(const std::string& s) { return s + std::string(27 - s.size(), ' '); }

TEST(DeleteTrash, TheFileGoesAsBeforeWithNoWordSaid) {
  TestMachine m;
  m.disk.write("WORK/A.TXT", "alpha\n");
  trash_on(m, "data");
  show_listing(m);
  ASSERT_TRUE(select_entry(m, "A.TXT"));
  const std::vector<u8> before = dialog_area(m);
  add(m, {keys::enter()});
  open_dialog(m.k());
  delete_cmd(m.k());
  EXPECT_TRUE(m.hw.input.finished());
  EXPECT_FALSE(m.disk.exists("WORK/A.TXT"));
  // The contents turning up below the Trash show that the file was moved there, not just erased.
  EXPECT_EQ(m.disk.read("data/Trash/files/A.TXT"), "alpha\n");
  EXPECT_EQ(dialog_area(m), before);
  EXPECT_EQ(m.hw.audio.tones.size(), 1u);  // the question's, as ever
}

// With no Esc queued the script runs out while the message waits, and ScriptEnded leaves it on the
// screen to be read. With Esc the command returns, and the dialog's cells must be back as they
// were.
TEST(DeleteTrash, NoTrashIsSaidAndTheFileStays) {
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "then Esc" : "waiting");
    TestMachine m;
    m.disk.write("WORK/A.TXT", "alpha\n");
    m.disk.write("data", "a file, where the Trash would need a directory\n");
    trash_on(m, "data");
    show_listing(m);
    ASSERT_TRUE(select_entry(m, "A.TXT"));
    const std::vector<u8> before = dialog_area(m);
    add(m, {keys::enter()});
    if (answered) add(m, {keys::esc()});
    open_dialog(m.k());
    if (!answered) {
      EXPECT_THROW(delete_cmd(m.k()), host::headless::ScriptEnded);
      EXPECT_EQ(m.text(33, 13, 27), padded("NO TRASH HERE: FILE KEPT."));
      EXPECT_EQ(m.text(33, 14, 27), padded("<ESC> Exit."));
      EXPECT_EQ(m.text(33, 15, 27), padded(""));
    } else {
      delete_cmd(m.k());
      EXPECT_TRUE(m.hw.input.finished());
      EXPECT_EQ(dialog_area(m), before);
    }
    EXPECT_EQ(m.disk.read("WORK/A.TXT"), "alpha\n");
    EXPECT_EQ(m.hw.audio.tones.size(), 1u);
  }
}

// Only DELETE goes to the Trash: what COPY and SAVE DIR replace, and the
// empty directory RMDIR removes, go as they always went.
TEST(DeleteTrash, OtherCommandsLeaveTheTrashAlone) {
  TestMachine m;
  m.disk.write("WORK/A.TXT", "new\n");
  m.disk.write("WORK/DEST/A.TXT", "old\n");
  m.disk.write("WORK/list.DIR", "old list\n");
  m.disk.mkdir("WORK/EMPTY");
  trash_on(m, "data");
  // substr(5) drops the leading "COPY " and leaves the arguments, here A.TXT DEST.
  m.hw.interpreter.handler = [&m](std::string_view line, host::InterpreterSession& session) {
    return host::interpreter::copy_command(*m.drives, *m.drives, line.substr(5), session);
  };
  show_listing(m);
  ASSERT_TRUE(select_entry(m, "A.TXT"));
  add(m, {keys::enter()});
  add(m, typed("DEST\r"));
  // The copy's message is held for 1000 ms; the clock step lets that run out without a key.
  add(m, {Step::clock(1000), Step::idle()});
  open_dialog(m.k());
  copy_cmd(m.k());
  show_listing(m);
  ASSERT_TRUE(select_entry(m, "EMPTY"));
  add(m, {keys::enter()});
  open_dialog(m.k());
  rmdir_cmd(m.k());
  add(m, {keys::enter()});
  open_dialog(m.k());
  save_list_file(m.k());
  EXPECT_TRUE(m.hw.input.finished());

  EXPECT_EQ(m.disk.read("WORK/DEST/A.TXT"), "new\n");
  EXPECT_FALSE(m.disk.exists("WORK/EMPTY"));
  EXPECT_NE(m.disk.read("WORK/list.DIR"), "old list\n");
  // Not even the directory is there, though the first test shows DELETE filling it under the same
  // settings.
  EXPECT_FALSE(m.disk.exists("data/Trash"));
}

}  // namespace
}  // namespace kob
