/*
 * Checks the text file that save_list_file writes from the panel's table: its exact bytes, what
 * happens when the dialog is cancelled and what happens when the file cannot be made. The table is
 * the source, so a change on disk shows in the list only after another scan.
 */
#include "commands/list_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "command_fixture.h"

namespace kob {
namespace {

using namespace test;

// "(none)" keeps a missing file apart from an empty one. The path is fixed, so this serves only
// machines whose directory is WORK.
std::string save(TestMachine& m, Step answer) {
  m.script({answer});
  open_dialog(m.k());
  save_list_file(m.k());
  EXPECT_TRUE(m.hw.input.finished());
  return m.disk.exists("WORK/list.DIR") ? m.disk.read("WORK/list.DIR") : "(none)";
}

TEST(ListFileTest, RecordsOfASubdirectoryByteForByte) {
  TestMachine m("WORK");
  m.disk.write("WORK/A.TXT", "12345");
  m.disk.mkdir("WORK/SUB");
  show_listing(m);
  const std::vector<u8> before = dialog_area(m);
  // The two labels are numbered and counted like files, hence FILES:4 for one file and one
  // directory.
  EXPECT_EQ(save(m, keys::enter()),
            "  1          C:\\WORK             _____ROOT           0   CD\\ \r\n"
            "  2          C:\\WORK             _____DOWN           0   CD..\r\n"
            "  3          C:\\WORK                 A.TXT           5   ....\r\n"
            "  4          C:\\WORK                   SUB           0  <DIR>\r\n"
            "\r\n\r\nFILES:4\r\n");
  EXPECT_EQ(dialog_area(m), before);
}

TEST(ListFileTest, SavingTwiceListsTheFirstFile) {
  TestMachine m("WORK");
  m.disk.write("WORK/A.TXT", "12345");
  show_listing(m);
  const std::string first = save(m, keys::enter());
  // Without this scan the table would not yet hold the list just saved.
  scan_directory(m.k());
  const std::string second = save(m, keys::enter());
  // The size is set right in ten columns, so a three-digit size gets seven blanks. It is the first
  // list's size, as scanned, although the file is being written anew.
  const std::string line = "  4          C:\\WORK              LIST.DIR  " + std::string(10 - std::to_string(first.size()).size(), ' ') +
                           std::to_string(first.size()) + "   ....\r\n";
  EXPECT_NE(second.find(line), std::string::npos) << second;
  EXPECT_NE(second.find("FILES:4\r\n"), std::string::npos);
}

TEST(ListFileTest, EmptyTableAndLongDirectory) {
  TestMachine m("WORK");
  m.disk.mkdir("WORK");
  show_listing(m);
  // Set by hand, because the scan of a subdirectory puts in the labels even when it is empty.
  m.k().panel.file_count = 0;
  EXPECT_EQ(save(m, keys::enter()), "\r\n\r\nFILES:0\r\n");

  TestMachine deep("WORK/VERYLONG/SUBDIRXX");
  deep.disk.mkdir("WORK/VERYLONG/SUBDIRXX");
  show_listing(deep);
  deep.script({keys::enter()});
  open_dialog(deep.k());
  save_list_file(deep.k());
  const std::string text = deep.disk.read("WORK/VERYLONG/SUBDIRXX/list.DIR");
  // Written whole, pushing the rest of the line right.
  EXPECT_EQ(text.substr(0, 64), "  1  C:\\WORK\\VERYLONG\\SUBDIRXX             _____ROOT           0");
}

TEST(ListFileTest, EscAndSpaceWriteNothing) {
  for (Step answer : {keys::esc(), keys::space()}) {
    TestMachine m("WORK");
    m.disk.write("WORK/list.DIR", "old list\n");
    show_listing(m);
    const std::vector<u8> before = dialog_area(m);
    // The old text must come back whole: the file may not be opened for writing before Enter.
    EXPECT_EQ(save(m, answer), "old list\n");
    EXPECT_EQ(dialog_area(m), before);
  }
}

TEST(ListFileTest, AListThatCannotBeWrittenIsReportedAndChangesNothing) {
  TestMachine m("WORK");
  m.disk.mkdir("WORK/list.DIR");  // a directory in its place: no file can be made
  m.disk.write("WORK/A.TXT", "a");
  show_listing(m);
  const std::vector<std::string> disk_before = disk_state(m.disk);
  const std::vector<u8> before = dialog_area(m);
  // Enter confirms the save, and Esc closes the notice that it failed.
  m.script({keys::enter(), keys::esc()});
  open_dialog(m.k());
  save_list_file(m.k());
  // The last frame shown, while it waited for the key, carried the line.
  EXPECT_NE(m.hw.display.text().find("List.dir NOT WRITTEN !"), std::string::npos) << m.hw.display.text();
  EXPECT_TRUE(m.hw.input.finished());
  EXPECT_EQ(dialog_area(m), before);
  EXPECT_EQ(disk_state(m.disk), disk_before);
}

}  // namespace
}  // namespace kob
