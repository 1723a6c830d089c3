/*
 * Tests how a scan turns directory records into the panel's table, labels and cursor. One fixture
 * feeds scripted records and counts the search calls, so raw attribute values and exact limits can
 * be tried; the other runs on a real temporary directory through the drive layer. A test sets up
 * entries, calls scan_directory, or scan_first_page and then finish_scan, and reads the panel
 * back. The panel lives as long as the fixture, so a later scan in the same test starts from what
 * the earlier one left.
 */
#include <unistd.h>
#include "panel/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/forwarding_dos.h"
#include "support/machine.h"

namespace kob {
namespace {

using test::TestMachine;

// A drive whose search returns the records a test lists, and counts its calls.
class ListedDos final : public test::FailingDos {
 public:
  std::vector<host::FindRecord> records;
  std::string cwd = "C:\\";
  int find_calls = 0;
  int cwd_result = 0;

  // Rewinds and then goes through find_next, so the first search counts as a call too. Reading 5
  // records to their end therefore takes 6 calls.
  int find_first(const char*, uint16_t mask, host::FindRecord& rec) override {
    last_mask = mask;
    next_ = 0;
    return find_next(rec);
  }
  int find_next(host::FindRecord& rec) override {
    ++find_calls;
    if (next_ >= records.size()) return -1;
    rec = records[next_++];
    return 0;
  }
  int get_cwd(char* buf, int capacity) override {
    // The capacity has to cover the closing zero: a path of 65 characters needs 66 bytes.
    if (cwd_result != 0 || int(cwd.size()) + 1 > capacity) return -1;
    std::memcpy(buf, cwd.c_str(), cwd.size() + 1);
    return 0;
  }

  uint16_t last_mask = 0;

 private:
  size_t next_ = 0;
};

host::FindRecord record(const char* name, uint8_t attr, int32_t size = 0) {
  host::FindRecord r;
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.attr = attr;
  r.size = size;
  return r;
}

class ScanListedTest : public ::testing::Test {
 protected:
  Kob& k() { return *kob; }
  Panel& p() { return kob->panel; }
  // Appends to what is already listed, so a test that loops over cases clears the records first.
  // Each size equals the entry's index, which lets a test check order by size as well as by name.
  void give(int n) {
    for (int i = 0; i < n; ++i) {
      char name[13];
      std::snprintf(name, sizeof name, "F%03d", i);
      dos.records.push_back(record(name, 0, i));
    }
  }

  host::headless::Machine hw;
  ListedDos dos;
  // Declared after hw and dos because its bindings point at them: members are built in this order
  // and destroyed in reverse, so both outlive the program.
  std::unique_ptr<Kob> kob = std::make_unique<Kob>(hw.bindings(&dos));
};

// The whole attribute byte selects the text, not its separate bits: 16 gives <DIR> and 32 gives
// ....A, but their sum 48 falls back to four dots. The entries share one name, so this also shows
// that duplicates are kept.
TEST_F(ScanListedTest, AttributeTextsComeFromExactValuesOnly) {
  struct Case {
    uint8_t attr;
    const char* text;
  };
  const Case cases[] = {
      {0, "...."},   {1, "...R."},  {3, ".H.R."},  {7, ".HSR."},  {16, "<DIR>"},
      {17, "<D.R>"}, {18, "<D.H>"}, {19, "<DRH>"}, {32, "....A"}, {39, ".HSRA"},
      {48, "...."},  // directory with the archive bit
      {20, "...."},  // directory with the system bit
      {64, "...."},  {0xA1, "...."},
  };
  for (const Case& c : cases) dos.records.push_back(record("X.Y", c.attr, 7));
  scan_directory(k());
  ASSERT_EQ(p().file_count, int(std::size(cases)));
  // 22 is 2 + 4 + 16, the DOS bits for hidden, system and directory entries, which a search
  // without them would leave out.
  EXPECT_EQ(dos.last_mask, 22);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_STREQ(p().file_table[i].attr_text, cases[i].text) << "value " << int(cases[i].attr);
    EXPECT_STREQ(p().file_table[i].name, "X.Y");
    EXPECT_EQ(p().file_table[i].size, 7);
  }
}

TEST_F(ScanListedTest, OnlyTheDirectorysOwnEntriesGetTheSpecialLabels) {
  struct Case {
    const char* name;
    uint8_t attr;
    int32_t size;
    const char* label;
    const char* text;
  };
  // The last three are near misses: a dot as second character, a directory of size zero, a name
  // that begins with a dot. None of these alone may bring a special label.
  const Case cases[] = {
      {".", 16, 0, "_____ROOT", "CD\\ "},
      {"..", 16, 0, "_____DOWN", " CD.."},
      {"A.TXT", 0, 0, "A.TXT", "...."},    // empty file: second character a dot
      {"B.D", 16, 0, "B.D", "<DIR>"},      // one-letter directory with an extension
      {".H", 2, 0, ".H", ".H..."},
  };
  for (const Case& c : cases) dos.records.push_back(record(c.name, c.attr, c.size));
  scan_directory(k());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_STREQ(p().file_table[i].name, cases[i].label) << cases[i].name;
    EXPECT_STREQ(p().file_table[i].attr_text, cases[i].text) << cases[i].name;
  }
}

// The table reaches as far as the 16-bit counters do; past that the scan
// stops asking, and the last element stays empty.
TEST_F(ScanListedTest, FillsEveryEntryUpToTheCountersLimitAndStopsReading) {
  // Below the limit the scan makes one call more than it has entries, the one that reports the
  // end: 349 entries, 350 calls. At 32767 it stops on the count itself, so that extra call is not
  // made.
  struct Case {
    int given, count, calls;
  } cases[] = {{349, 349, 350}, {500, 500, 501}, {32766, 32766, 32767}, {32767, 32767, 32767}, {40000, 32767, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    dos.records.clear();
    dos.find_calls = 0;
    give(c.given);
    scan_directory(k());
    EXPECT_EQ(p().file_count, c.count);
    EXPECT_EQ(dos.find_calls, c.calls);  // none past the limit
    char last[13];
    std::snprintf(last, sizeof last, "F%03d", c.count - 1);
    EXPECT_STREQ(p().file_table[c.count - 1].name, last);
    // With a count of 32767 this reads index 32767, so the table needs at least 32768 elements.
    EXPECT_STREQ(p().file_table[c.count].name, "");
    EXPECT_STREQ(p().file_table[Panel::kTableSize - 1].name, "");
  }
}

// The first frame needs the first page and its preview row; the rest comes
// after, and the table is then what one scan would have made.
TEST_F(ScanListedTest, TheFirstPageFirstThenTheRest) {
  give(100);
  scan_first_page(k());
  EXPECT_EQ(p().file_count, 21);
  // 21 entries are stored and one more record is read ahead, which shows that the directory goes
  // on and leaves the scan open.
  EXPECT_EQ(dos.find_calls, 22);  // the 22nd record is held, not lost
  EXPECT_TRUE(p().scan_open);
  finish_scan(k());
  EXPECT_FALSE(p().scan_open);
  ASSERT_EQ(p().file_count, 100);
  // Entry 21 is the record held between the two calls; its neighbours 20 and 22 would show it
  // dropped or stored twice.
  for (int i : {0, 20, 21, 22, 99}) {
    char name[13];
    std::snprintf(name, sizeof name, "F%03d", i);
    EXPECT_STREQ(p().file_table[i].name, name);
    EXPECT_EQ(p().file_table[i].size, i);
  }
  finish_scan(k());  // nothing more to read
  // 100 records and one report of the end make 101, so the second finish_scan asked for nothing.
  EXPECT_EQ(dos.find_calls, 101);

  dos.records.resize(5);  // a short directory is whole at once
  scan_first_page(k());
  EXPECT_FALSE(p().scan_open);
  EXPECT_EQ(p().file_count, 5);
}

TEST_F(ScanListedTest, RescanEmptiesWhatTheLastScanFilled) {
  give(30);
  scan_directory(k());
  dos.records.resize(2);
  scan_directory(k());
  EXPECT_EQ(p().file_count, 2);
  EXPECT_STREQ(p().file_table[2].name, "");
  EXPECT_STREQ(p().file_table[2].attr_text, "");
  // Index 29 was the last entry of the longer listing and had size 29, so the clearing must reach
  // the old end, not just the first free entry.
  EXPECT_EQ(p().file_table[29].size, 0);
}

TEST_F(ScanListedTest, CursorCheck) {
  struct Case {
    int entries, page_top, cursor_row, saved_row, cursor_index;
    int want_top, want_row, want_index, want_saved;
  };
  // The row comes from saved_row, with 0 turned into 1, while cursor_index stays as it was. Then
  // two limits apply: index at most count + 1, row at most count. With 4 entries, index 5 passes
  // the first but row 5 fails the second, so top, row and index all become 0. saved_row is not
  // reset with them and keeps its 5.
  const Case cases[] = {
      {10, 0, 7, 0, 7, /**/ 0, 1, 7, 1},      // saved_row 0 selects row 1
      {10, 0, 7, 5, 7, /**/ 0, 5, 7, 5},      // saved_row carries the selection
      {5, 40, 3, 3, 43, /**/ 0, 0, 0, 3},     // new directory, smaller than the page
      {0, 0, 1, 1, 1, /**/ 0, 0, 0, 1},       // nothing found
      {25, 20, 6, 6, 26, /**/ 20, 6, 26, 6},  // 26 <= 25 + 1: may rest past the end
      {25, 20, 7, 7, 27, /**/ 0, 0, 0, 7},
      {4, 0, 5, 5, 5, /**/ 0, 0, 0, 5},       // row past the count
  };
  for (const Case& c : cases) {
    dos.records.clear();
    give(c.entries);
    p().page_top = i16(c.page_top);
    p().cursor_row = i16(c.cursor_row);
    p().saved_row = i16(c.saved_row);
    p().cursor_index = i16(c.cursor_index);
    scan_directory(k());
    SCOPED_TRACE(testing::Message() << c.entries << " entries, page " << c.page_top << ", saved " << c.saved_row);
    EXPECT_EQ(p().page_top, c.want_top);
    EXPECT_EQ(p().cursor_row, c.want_row);
    EXPECT_EQ(p().cursor_index, c.want_index);
    EXPECT_EQ(p().saved_row, c.want_saved);
  }
}

TEST_F(ScanListedTest, CurrentDirKeepsItsTextWhenThePathCannotBeRead) {
  dos.cwd = "C:\\WORK";
  scan_directory(k());
  EXPECT_STREQ(p().current_dir, "C:\\WORK");
  dos.cwd = "C:\\" + std::string(62, 'D');  // 65 characters: still fits
  scan_directory(k());
  EXPECT_STREQ(p().current_dir, dos.cwd.c_str());
  // The 40-letter name gives way to three dots, which leaves 34 characters. get_cwd refuses a
  // buffer under 72 bytes here, so the path must be read whole before it is shortened.
  dos.cwd = "C:\\" + std::string(40, 'D') + "\\PARENT\\" + std::string(20, 'E');  // 71 characters
  scan_directory(k());
  const std::string fitted = "C:\\...\\PARENT\\" + std::string(20, 'E');  // named by its own end
  EXPECT_STREQ(p().current_dir, fitted.c_str());
  dos.cwd_result = -1;
  scan_directory(k());
  EXPECT_STREQ(p().current_dir, fitted.c_str());
}

// The scan over real directories, through the drive layer.
class ScanDiskTest : public ::testing::Test {
 protected:
  Kob& k() { return m.k(); }
  Panel& p() { return m.k().panel; }
  // Keyed by name, so the order of the table is lost. A name that was not listed reads as an empty
  // text and fails its comparison.
  std::map<std::string, std::string> listing() {
    std::map<std::string, std::string> out;
    for (int i = 0; i < p().file_count; ++i) out[p().file_table[i].name] = p().file_table[i].attr_text;
    return out;
  }
  TestMachine m;
};

TEST_F(ScanDiskTest, RootHasNoSpecialEntriesAndASubdirectoryStartsWithThem) {
  m.disk.write("PLAIN.TXT", "abc");
  // Writing the file also creates SUB, which is why the root lists two entries.
  m.disk.write("SUB/A.TXT");  // empty, and its second character is a dot
  m.disk.mkdir("SUB/D");
  scan_directory(k());
  EXPECT_STREQ(p().current_dir, "C:\\");
  ASSERT_EQ(p().file_count, 2);
  EXPECT_STREQ(p().file_table[0].name, "PLAIN.TXT");
  EXPECT_STREQ(p().file_table[0].attr_text, "....");
  EXPECT_EQ(p().file_table[0].size, 3);
  EXPECT_STREQ(p().file_table[1].name, "SUB");
  EXPECT_STREQ(p().file_table[1].attr_text, "<DIR>");

  ASSERT_EQ(change_dir(k(), "SUB"), 0);
  scan_directory(k());
  EXPECT_STREQ(p().current_dir, "C:\\SUB");
  ASSERT_EQ(p().file_count, 4);
  EXPECT_STREQ(p().file_table[0].name, "_____ROOT");
  EXPECT_STREQ(p().file_table[0].attr_text, "CD\\ ");
  EXPECT_STREQ(p().file_table[1].name, "_____DOWN");
  EXPECT_STREQ(p().file_table[1].attr_text, " CD..");
  EXPECT_STREQ(p().file_table[2].name, "A.TXT");
  EXPECT_STREQ(p().file_table[2].attr_text, "....");
  EXPECT_STREQ(p().file_table[3].name, "D");
  EXPECT_STREQ(p().file_table[3].attr_text, "<DIR>");
}

// A directory removed while it is shown still gives the way out.
TEST_F(ScanDiskTest, ASubdirectoryGoneMeanwhileStillListsTheWayOut) {
  m.disk.mkdir("SUB");
  ASSERT_EQ(change_dir(k(), "SUB"), 0);
  // Removed directly on the host, so the program is still in SUB when it scans.
  ASSERT_EQ(rmdir((m.disk.path() + "/SUB").c_str()), 0);
  scan_directory(k());
  ASSERT_EQ(p().file_count, 2);
  EXPECT_STREQ(p().file_table[0].name, "_____ROOT");
  EXPECT_STREQ(p().file_table[1].name, "_____DOWN");
}

TEST_F(ScanDiskTest, AttributeTextsOfRealEntries) {
  m.disk.write("PLAIN.TXT");
  chmod(m.disk.write("RO.TXT").c_str(), 0444);
  chmod(m.disk.mkdir("RODIR").c_str(), 0555);
  std::string arch = m.disk.mkdir("ARCH");
  // 0x30 is 48, directory plus archive. The length 4 leaves out the closing zero.
  if (setxattr(arch.c_str(), "user.DOSATTRIB", "0x30", 4, 0) != 0) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(set_attributes(k(), "RO.TXT", 0x03), 0);  // hidden and read-only
  scan_directory(k());
  auto l = listing();
  EXPECT_EQ(l["PLAIN.TXT"], "....");
  EXPECT_EQ(l["RO.TXT"], ".H.R.");
  EXPECT_EQ(l["RODIR"], "<D.R>");
  EXPECT_EQ(l["ARCH"], "....");  // 48 is not in the table
}

TEST_F(ScanDiskTest, A500EntryDirectoryListsEveryEntryInOrder) {
  for (int i = 0; i < 500; ++i) {
    char name[16];
    // The padded numbers make name order and creation order the same, so either one satisfies this
    // test.
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    m.disk.write(name);
  }
  scan_directory(k());
  ASSERT_EQ(p().file_count, 500);
  EXPECT_STREQ(p().file_table[0].name, "F000.TXT");
  EXPECT_STREQ(p().file_table[349].name, "F349.TXT");
  EXPECT_STREQ(p().file_table[499].name, "F499.TXT");
  EXPECT_STREQ(p().file_table[500].name, "");
}

TEST_F(ScanDiskTest, EmptyRootGivesAnEmptyListingOnRowZeroOfPageZero) {
  // Left over from a larger listing: index 45 is past the limit of 0 + 1, so the position goes
  // back to zero.
  p().page_top = 40;
  p().cursor_index = 45;
  scan_directory(k());
  EXPECT_EQ(p().file_count, 0);
  EXPECT_EQ(p().cursor_row, 0);
  EXPECT_EQ(p().cursor_index, 0);
  EXPECT_EQ(p().page_top, 0);
}

}  // namespace
}  // namespace kob
