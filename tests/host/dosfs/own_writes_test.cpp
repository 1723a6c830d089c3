// A file the program writes itself joins the cached listing without the
// directory being read again, under the short name a read would give it;
// another program's change is still seen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

class OwnWrites : public ::testing::Test {
 protected:
  std::unique_ptr<Drives> start() {
    Drives::Config c;
    c.roots['C'] = disk.path();
    c.cwd = disk.path();
    return std::make_unique<Drives>(c);
  }
  // Writes a file as COPY does: through the checked target, then says so.
  static void write(Drives& d, const std::string& dos, const std::string& host_name = {}) {
    WriteTarget t;
    ASSERT_EQ(d.write_target(dos.c_str(), host_name, t), TargetResult::Ok);
    const int fd = openat(t.dir_fd, t.name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    close(t.dir_fd);
    d.written(t);
  }
  static std::vector<std::string> names(Drives& d) {
    std::vector<std::string> out;
    FindRecord rec;
    for (int r = d.find_first("*.*", 0, rec); r == 0; r = d.find_next(rec)) out.emplace_back(rec.name);
    return out;
  }
  TempDir disk;
};

TEST_F(OwnWrites, NewFilesJoinTheListingUnderTheNamesAReadWouldGive) {
  disk.write("Long File Name 1.txt");
  disk.write("Long File Name 3.txt");
  disk.write("PLAIN.TXT");
  auto drives = start();
  names(*drives);
  const size_t reads = drives->listings_read();
  // Its own name; a lower-case name's basis; a long name's lowest free tail;
  // and one whose tail sorts between the others'.
  write(*drives, "NEW.TXT");
  write(*drives, "C:\\ANY", "lower.txt");
  write(*drives, "C:\\ANY2", "Long File Name 2.txt");
  write(*drives, "C:\\ANY3", "Long File Name 0.txt");
  write(*drives, "PLAIN.TXT");  // in place of one there: nothing new
  const std::vector<std::string> updated = names(*drives);
  EXPECT_EQ(drives->listings_read(), reads);
  // A drive reading the directory afresh, with the names shown before kept,
  // sees the same.
  EXPECT_EQ(updated, (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT",
                                               "LOWER.TXT", "NEW.TXT", "PLAIN.TXT"}));
  EXPECT_EQ(drives->host_path("LONGFI~3.TXT"), disk.path() + "/Long File Name 2.txt");
  EXPECT_EQ(drives->host_path("LONGFI~4.TXT"), disk.path() + "/Long File Name 0.txt");
  EXPECT_EQ(drives->host_path("lower.TXT"), disk.path() + "/lower.txt");
}

TEST_F(OwnWrites, AnotherProgramsChangeOrANameThatWouldMoveAnotherIsReadAgain) {
  disk.write("Long File Name.txt");
  auto drives = start();
  EXPECT_EQ(names(*drives), (std::vector<std::string>{"LONGFI~1.TXT"}));
  const size_t reads = drives->listings_read();
  // LONGFI~1.TXT is the new file's own name: a read gives it that, and the
  // long name the next tail.
  write(*drives, "C:\\X", "LONGFI~1.TXT");
  EXPECT_EQ(names(*drives), (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT"}));
  EXPECT_EQ(drives->listings_read(), reads + 1);
  EXPECT_EQ(drives->host_path("LONGFI~2.TXT"), disk.path() + "/Long File Name.txt");
  // Another program adds a file after the program's own write.
  write(*drives, "MINE.TXT");
  disk.write("THEIRS.TXT");
  struct timespec later[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
  utimensat(AT_FDCWD, disk.path().c_str(), later, 0);
  EXPECT_EQ(names(*drives), (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT", "MINE.TXT", "THEIRS.TXT"}));
}

TEST_F(OwnWrites, ASearchGoingOnGoesOnAfterTheNameItGaveLast) {
  for (const char* n : {"B.TXT", "D.TXT", "F.TXT"}) disk.write(n);
  auto drives = start();
  FindRecord rec;
  ASSERT_EQ(drives->find_first("*.*", 0, rec), 0);
  EXPECT_STREQ(rec.name, "B.TXT");
  write(*drives, "A.TXT");
  write(*drives, "E.TXT");
  std::vector<std::string> rest;
  while (drives->find_next(rec) == 0) rest.emplace_back(rec.name);
  EXPECT_EQ(rest, (std::vector<std::string>{"D.TXT", "E.TXT", "F.TXT"}));
}

TEST_F(OwnWrites, FilesWrittenIntoAnEmptyDirectoryJoinItsListing) {
  auto drives = start();
  EXPECT_TRUE(names(*drives).empty());
  const size_t reads = drives->listings_read();
  write(*drives, "NEW.TXT");
  write(*drives, "C:\\LONG", std::string(255, 'l'));
  EXPECT_EQ(names(*drives), (std::vector<std::string>{"LLLLLL~1", "NEW.TXT"}));
  EXPECT_EQ(drives->listings_read(), reads);
  EXPECT_EQ(drives->host_path("LLLLLL~1"), disk.path() + "/" + std::string(255, 'l'));
}

}  // namespace
}  // namespace host::dosfs
