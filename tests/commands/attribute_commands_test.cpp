/*
 * Runs the attribute commands against a test machine's disk and checks what DOS then reports. The
 * first test sets an entry's bits, scans and selects it, runs one command, and compares both the
 * attribute word and the text of a new scan. The second runs every command of its list on two
 * label entries and expects no attribute in the directory to change.
 */
#include "commands/attribute_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "platform/dos.h"

namespace kob {
namespace {

using namespace test;
using Command = void (*)(PanelScreen&);

// One command on one entry named E. For a directory, initial leaves out the directory bit, which
// set_attributes would refuse, while after includes it: initial 1 reads back as 17.
struct AttrCase {
  bool dir;
  int initial;       // bits set before, as set_attributes takes them
  const char* before;  // attribute text of the scan
  Command cmd;
  const char* cmd_name;
  int after;         // the attribute word afterwards
  const char* shown; // the text after the rescan
};

TEST(AttributeCommandsTest, TableOfCommandsOnFilesAndDirectories) {
  // Files change by a single bit: 38 is 2 + 4 + 32, and unhiding leaves 36. Hiding a directory
  // that had bit 1 gives 18, not 19, so that bit is lost. Where a command has no effect, after is
  // simply initial, plus 16 for a directory.
  const AttrCase cases[] = {
      {false, 1, "...R.", archive_cmd, "ARCHIVE", 33, "...RA"},
      {false, 33, "...RA", unarchive_cmd, "UNARCH", 1, "...R."},
      {false, 2, ".H...", hide_cmd, "HIDE", 2, ".H..."},
      {false, 0, "....", unhide_cmd, "UNHIDE", 0, "...."},
      {false, 0, "....", archive_cmd, "ARCHIVE", 32, "....A"},
      {false, 0, "....", hide_cmd, "HIDE", 2, ".H..."},
      {false, 0, "....", protect_cmd, "PROTECT", 1, "...R."},
      {false, 0, "....", system_cmd, "SYS", 4, "..S.."},
      {false, 7, ".HSR.", unsystem_cmd, "UNSYS", 3, ".H.R."},
      {false, 3, ".H.R.", unprotect_cmd, "UNPRO", 2, ".H..."},
      {false, 38, ".HS.A", unhide_cmd, "UNHIDE", 36, "..S.A"},
      {true, 0, "<DIR>", hide_cmd, "HIDE", 18, "<D.H>"},
      {true, 1, "<D.R>", hide_cmd, "HIDE", 18, "<D.H>"},
      {true, 3, "<DRH>", hide_cmd, "HIDE", 18, "<D.H>"},
      {true, 2, "<D.H>", unhide_cmd, "UNHIDE", 16, "<DIR>"},
      {true, 3, "<DRH>", unhide_cmd, "UNHIDE", 16, "<DIR>"},
      {true, 0, "<DIR>", unprotect_cmd, "UNPRO", 16, "<DIR>"},  // 15 holds the volume bit: refused
      {true, 0, "<DIR>", protect_cmd, "PROTECT", 16, "<DIR>"},
      {true, 0, "<DIR>", system_cmd, "SYS", 16, "<DIR>"},
      {true, 0, "<DIR>", archive_cmd, "ARCHIVE", 16, "<DIR>"},
      {true, 1, "<D.R>", unprotect_cmd, "UNPRO", 17, "<D.R>"},
      {true, 32, "....", hide_cmd, "HIDE", 48, "...."},  // not seen as a directory: 50 refused
      {true, 32, "....", unhide_cmd, "UNHIDE", 48, "...."},
  };
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(std::string(c.cmd_name) + " on " + c.before);
    // A new machine for each case, so no attribute or selection carries over.
    TestMachine m;
    if (c.dir) m.disk.mkdir("E");
    else m.disk.write("E", "e\n");
    // Must come before the listing, since the scan makes the text that the next checks read.
    ASSERT_EQ(set_attributes(m.k(), "E", c.initial), 0);
    show_listing(m);
    ASSERT_TRUE(select_entry(m, "E"));
    ASSERT_STREQ(m.k().panel.file_table[m.k().panel.cursor_index].attr_text, c.before);
    c.cmd(m.k());
    // Asks DOS directly, before the rescan, so a stale panel cannot hide a wrong result.
    EXPECT_EQ(get_attributes(m.k(), "E"), c.after);
    scan_directory(m.k());
    // The scan refills the table, so E is selected again before cursor_index is used.
    ASSERT_TRUE(select_entry(m, "E"));
    EXPECT_STREQ(m.k().panel.file_table[m.k().panel.cursor_index].attr_text, c.shown);
    EXPECT_TRUE(m.disk.exists("E"));
  }
}

TEST(AttributeCommandsTest, TheLabelsAreLeftAlone) {
  const Command cmds[] = {archive_cmd, unarchive_cmd, hide_cmd,   unhide_cmd,
                          protect_cmd, unprotect_cmd, system_cmd, unsystem_cmd};
  for (const char* label : {"_____ROOT", "_____DOWN"})
    for (Command cmd : cmds) {
      // Both names are real files here, so a command that went ahead would have something to
      // change.
      TestMachine m("WORK");
      m.disk.write("WORK/_____ROOT", "r\n");
      m.disk.write("WORK/_____DOWN", "d\n");
      show_listing(m);
      ASSERT_TRUE(select_entry(m, label));
      // Texts that would pass some tests, to be sure the label alone stops them.
      strcpy(m.k().panel.file_table[m.k().panel.cursor_index].attr_text, "<DRH>");
      // Whatever DOS names the entries have, none of their attributes may change.
      auto words = [&m] {
        std::vector<int> out;
        for (const char* n : {".", ".."}) out.push_back(get_attributes(m.k(), n));
        FindRecord rec;
        // The mask 0x16 takes in hidden, system and directory entries, so a file that a command
        // wrongly hid would still be listed, with its new bits.
        for (int r = find_first(m.k(), "*.*", 0x16, rec); r == 0; r = find_next(m.k(), rec))
          out.push_back(rec.attr);
        return out;
      };
      const std::vector<int> before = words();
      cmd(m.k());
      // Comparing whole lists also catches an entry that vanished or moved.
      EXPECT_EQ(words(), before);
    }
}

}  // namespace
}  // namespace kob
