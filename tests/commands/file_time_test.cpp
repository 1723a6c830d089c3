/*
 * Follows edit_file_time from the date it shows to the time the host stores. Files get a known
 * time first; afterwards the result is read twice, as packed DOS words and as the host's own
 * modification time. The fixture's MARK lies outside the dialog's cells, so it tells a redrawn
 * main screen from a dialog that merely closed.
 */
#include "commands/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "command_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"

namespace kob {
namespace {

using namespace test;

// 21 December 1993, 14:05:38 local time.
time_t kWritten() {
  // tm_year counts from 1900 and tm_mon from 0, so 93 and 11 are December 1993. With tm_isdst at
  // -1, mktime works out summer time itself. The even 38 seconds survive DOS's two-second steps
  // (19 * 2).
  struct tm tm {};
  tm.tm_year = 93;
  tm.tm_mon = 11;
  tm.tm_mday = 21;
  tm.tm_hour = 14;
  tm.tm_min = 5;
  tm.tm_sec = 38;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// A path that does not exist gives 0, since st starts zeroed.
time_t mtime(TestMachine& m, const std::string& rel) {
  struct stat st {};
  stat((m.disk.path() + "/" + rel).c_str(), &st);
  return st.st_mtime;
}

void date_file(TestMachine& m, const std::string& rel) {
  m.disk.write(rel, "contents\n");
  // The first element is the access time, left alone, the second the modification time. This must
  // follow the write, which would set the time to now.
  struct timespec t[2] = {{0, UTIME_OMIT}, {kWritten(), 0}};
  utimensat(AT_FDCWD, (m.disk.path() + "/" + rel).c_str(), t, 0);
}

// The packed words as DOS reads them back.
void dos_time(TestMachine& m, const char* name, u16& time, u16& date) {
  Stream* s = open_stream(m.k(), name, "rb");
  // A failed assertion leaves only this helper; the caller goes on with the words it passed in, so
  // it should zero them first.
  ASSERT_NE(s, nullptr);
  get_file_time(m.k(), s, time, date);
  close_stream(m.k(), s);
}

class FileTimeTest : public ::testing::Test {
 protected:
  // MARK goes in after the listing is drawn, or the listing would wipe it.
  void SetUp() override {
    date_file(m, "F.TXT");
    show_listing(m);
    ASSERT_TRUE(select_entry(m, "F.TXT"));
    put_text_direct(m.k(), 20, 5, 0x0D, "MARK");  // a cell only a new main screen clears
    before = dialog_area(m);
  }
  TestMachine m;
  std::vector<u8> before;
};

TEST_F(FileTimeTest, ShowsTheDateAndTime) {
  open_dialog(m.k());
  EXPECT_THROW(edit_file_time(m.k()), host::headless::ScriptEnded);
  EXPECT_EQ(m.text(33, 13, 27), "  DATE 21 - 12 - 1993      ");
  EXPECT_EQ(m.text(33, 14, 27), "  TIME 14 : 05 : 38        ");
  EXPECT_EQ(m.text(33, 15, 27), "    <ENTER> Change.        ");
}

TEST_F(FileTimeTest, EscAndSpaceChangeNothing) {
  for (Step answer : {keys::esc(), keys::space()}) {
    m.script({answer});
    open_dialog(m.k());
    edit_file_time(m.k());
    EXPECT_EQ(mtime(m, "F.TXT"), kWritten());
    EXPECT_EQ(m.disk.read("F.TXT"), "contents\n");
    EXPECT_EQ(dialog_area(m), before);
    EXPECT_EQ(m.text(20, 5, 4), "MARK") << "the main screen is not drawn anew";
  }
}

struct Fields {
  const char* typed[6];  // day, month, year, hour, minute, second
  int day, month, year, hour, minute, second;  // as read back
};

// The day keeps its low five bits: 99 & 31 is 3. Years from 1980 to 2008 are taken as typed; the
// others come out as 1980 plus their low seven bits: 2009 & 127 is 89, giving 2069, and 13 gives
// 1993. An empty field counts as 0. Second 59 is stored as 29 and reads back as 58.
TEST_F(FileTimeTest, TheSixFieldsAndTheirRules) {
  const Fields cases[] = {
      {{"21", "12", "1993", "14", "5", "38"}, 21, 12, 1993, 14, 5, 38},
      {{"2", "3", "13", "4", "5", "59"}, 2, 3, 1993, 4, 5, 58},
      {{"2", "3", "2008", "4", "5", "30"}, 2, 3, 2008, 4, 5, 30},
      {{"2", "3", "2009", "4", "5", "6"}, 2, 3, 2069, 4, 5, 6},
      {{"2", "3", "1979", "4", "5", "6"}, 2, 3, 2039, 4, 5, 6},
      {{"99", "3", "", "4", "5", "6"}, 3, 3, 1980, 4, 5, 6},
      {{"1", "1", "1980", "", "", ""}, 1, 1, 1980, 0, 0, 0},
  };
  for (const Fields& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed[0] << "." << c.typed[1] << "." << c.typed[2] << " " << c.typed[3]
                                    << ":" << c.typed[4] << ":" << c.typed[5]);
    add(m, {keys::enter()});
    for (const char* f : c.typed) add(m, typed(std::string(f) + "\r"));
    open_dialog(m.k());
    edit_file_time(m.k());
    EXPECT_TRUE(m.hw.input.finished());
    u16 time = 0, date = 0;
    dos_time(m, "F.TXT", time, date);
    // The date word holds day in 5 bits, month in 4 and years since 1980 in 7: 21 December 1993 is
    // 13 << 9 | 12 << 5 | 21, or 0x1B95.
    EXPECT_EQ(date & 31, c.day);
    EXPECT_EQ((date >> 5) & 15, c.month);
    EXPECT_EQ((date >> 9) + 1980, c.year);
    EXPECT_EQ(time >> 11, c.hour);
    EXPECT_EQ((time >> 5) & 63, c.minute);
    EXPECT_EQ((time & 31) * 2, c.second);
    // On the host: the same local time.
    struct tm tm {};
    time_t t = mtime(m, "F.TXT");
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year + 1900, c.year);
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_sec, c.second);
    EXPECT_EQ(m.disk.read("F.TXT"), "contents\n");
    // Drawn anew, then the old cells put back over it.
    EXPECT_EQ(dialog_area(m), before);
    EXPECT_EQ(m.text(20, 5, 4), "    ");
    // Put back for the next case, whose check for blanks would otherwise pass without any redraw.
    put_text_direct(m.k(), 20, 5, 0x0D, "MARK");
  }
}

TEST(FileTimeEditorTest, EntriesThatCannotBeWrittenShowNothingAndCloseTheDialog) {
  for (const char* name : {"RO.TXT", "DIR", "_____ROOT"}) {
    SCOPED_TRACE(name);
    TestMachine m("WORK");
    date_file(m, "WORK/RO.TXT");
    chmod((m.disk.path() + "/WORK/RO.TXT").c_str(), 0444);
    m.disk.mkdir("WORK/DIR");
    show_listing(m);
    ASSERT_TRUE(select_entry(m, name));
    const std::vector<u8> before = dialog_area(m);
    // These keys must stay unread; a command that asked anything would use them up.
    m.script({keys::enter(), keys::ch('1'), keys::enter()});
    open_dialog(m.k());
    edit_file_time(m.k());
    EXPECT_EQ(dialog_area(m), before);
    EXPECT_FALSE(m.hw.input.finished()) << "nothing was asked";
    EXPECT_EQ(mtime(m, "WORK/RO.TXT"), kWritten());
  }
}

}  // namespace
}  // namespace kob
