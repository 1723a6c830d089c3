// Listing a directory: names, masks, records, what a search holds.
#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

TEST_F(DrivesTest, DosNamesFindTheirHostEntries) {
  disk.write("readme.txt", "lower");
  disk.write("README.TXT", "upper");
  disk.write("Long File Name.txt", "long");
  disk.write("\xff\xfe.txt", "bytes");
  disk.write("SUB DIR/Inner.Doc", "inner");
  start();
  struct Case {
    const char* dos;
    const char* content;
  } cases[] = {
      {"README.TXT", "upper"},       {"readme.txt", "upper"},  // short names first, any case
      {"README~1.TXT", "lower"},     {"readme~1.txt", "lower"},
      {"LONGFI~1.TXT", "long"},      {"long file name.txt", "long"},  // then host names
      {"__~1.TXT", "bytes"},         {"SUBDIR~1\\INNER.DOC", "inner"},
      {"C:\\subdir~1\\inner.doc", "inner"}, {"/SUBDIR~1/./../SUBDIR~1/INNER.DOC", "inner"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.dos), c.content) << c.dos;
  EXPECT_EQ(drives->host_path("__~1.TXT"), path("\xff\xfe.txt"));
  EXPECT_EQ(drives->host_path("SUBDIR~1\\New.Txt"), path("SUB DIR/New.Txt"));  // where it would be made
  EXPECT_EQ(drives->host_path("NOSUCH\\X.TXT"), "");
  EXPECT_EQ(drives->host_path("Q:\\X.TXT"), "");
  EXPECT_EQ(read_all("NOSUCH.TXT"), "<cannot open>");
}

TEST_F(DrivesTest, SubdirectoriesListDotsFirstThenShortNameOrder) {
  for (const char* n : {"b.txt", "A.TXT", "Long File Name.txt", "c", ".profile", "zz top", "a.b.c"})
    disk.write(std::string("SUB/") + n);
  disk.mkdir("SUB/Dir");
  disk.write("ROOTFILE");
  start();
  EXPECT_EQ(list(), (Names{"ROOTFILE", "SUB"}));  // no "." or ".." at a drive root
  ASSERT_EQ(drives->change_dir("SUB"), 0);
  EXPECT_EQ(list(), (Names{".", "..", "A.TXT", "AB~1.C", "B.TXT", "C", "DIR", "LONGFI~1.TXT", "PROFIL~1", "ZZTOP~1"}));
  EXPECT_EQ(list(), list());  // the same on every scan
  EXPECT_EQ(list("*.TXT"), (Names{"A.TXT", "B.TXT", "LONGFI~1.TXT"}));
  EXPECT_EQ(list("..\\*.*"), (Names{"ROOTFILE", "SUB"}));
  EXPECT_EQ(record(".").attr, 0x10);
  EXPECT_EQ(record("..").attr, 0x10);
}

TEST_F(DrivesTest, MaskShowsHiddenSystemAndDirectoriesOnlyWhenAsked) {
  disk.write("PLAIN");
  disk.write("RO");
  chmod(path("RO").c_str(), 0444);
  disk.write("ARCH");
  set_xattr("ARCH", "0x20");
  disk.write("HID");
  set_xattr("HID", "0x22");
  disk.write("SYS");
  set_xattr("SYS", "0x24");
  disk.write(".dot");
  disk.mkdir("DIR");
  start();
  struct Case {
    uint16_t mask;
    Names names;
  } cases[] = {
      {0x00, {"ARCH", "PLAIN", "RO"}},
      {0x01 | 0x20, {"ARCH", "PLAIN", "RO"}},  // read-only and archive bits of the mask are no filter
      {0x02, {"ARCH", "DOT~1", "HID", "PLAIN", "RO"}},
      {0x04, {"ARCH", "PLAIN", "RO", "SYS"}},
      {0x10, {"ARCH", "DIR", "PLAIN", "RO"}},
      {0x16, {"ARCH", "DIR", "DOT~1", "HID", "PLAIN", "RO", "SYS"}},
      {0x08, {}},  // the volume label alone: there is none
  };
  for (const Case& c : cases) EXPECT_EQ(list("*.*", c.mask), c.names) << "mask " << c.mask;
}

TEST_F(DrivesTest, FindRecordsCarryAttributesTimesAndSizes) {
  disk.write("DATA.BIN", std::string(1234, 'x'));
  disk.mkdir("DIR");
  int fd = ::open(path("HUGE.BIN").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, int64_t(3) << 30), 0);  // sparse, 3 GiB
  ::close(fd);
  struct timespec ts[2] = {{0, UTIME_OMIT}, {315'532'800 + 86400 * 40 + 3661, 0}};  // 1980-02-10 01:01:01 UTC
  setenv("TZ", "UTC", 1);
  tzset();
  utimensat(AT_FDCWD, path("DATA.BIN").c_str(), ts, 0);
  start();
  FindRecord r = record("DATA.BIN");
  EXPECT_EQ(r.attr, 0);
  EXPECT_EQ(r.size, 1234);
  EXPECT_EQ(r.date, (0 << 9) | (2 << 5) | 10);
  EXPECT_EQ(r.time, (1 << 11) | (1 << 5) | 0);
  EXPECT_STREQ(r.name, "DATA.BIN");
  EXPECT_EQ(record("DIR").size, 0);
  EXPECT_EQ(record("HUGE.BIN").size, INT32_MAX);  // larger than the 32-bit field: the largest it holds
  unsetenv("TZ");
  tzset();
}

TEST_F(DrivesTest, AwkwardHostNamesStayUsable) {
  std::string long_name = std::string(251, 'n') + ".txt";
  disk.write(long_name, "long");
  disk.write("Readme.txt", "mixed");
  disk.write("readme.txt", "lower");
  disk.write("my  file.tar.gz", "spaces and dots");
  disk.write("\xc3\x28.bin", "not utf-8");
  start();
  EXPECT_EQ(list(), (Names{"MYFILE~1.GZ", "NNNNNN~1.TXT", "README.TXT", "README~1.TXT", "_(~1.BIN"}));
  EXPECT_EQ(read_all("NNNNNN~1.TXT"), "long");
  EXPECT_EQ(read_all("README.TXT"), "mixed");
  EXPECT_EQ(read_all("README~1.TXT"), "lower");
  EXPECT_EQ(read_all("MYFILE~1.GZ"), "spaces and dots");
  EXPECT_EQ(read_all("_(~1.BIN"), "not utf-8");
  EXPECT_EQ(drives->rename_file("_(~1.BIN", "VALID.BIN"), 0);
  EXPECT_EQ(disk.read("VALID.BIN"), "not utf-8");
  EXPECT_EQ(drives->set_attributes("NNNNNN~1.TXT", 0x01), 0);
  EXPECT_EQ(drives->delete_file("README~1.TXT"), 0);
  EXPECT_EQ(disk.read("Readme.txt"), "mixed");
  EXPECT_FALSE(disk.exists("readme.txt"));
}

TEST_F(DrivesTest, AnUnreadableDirectoryListsOnlyItsDots) {
  disk.write("LOCKED/SECRET.TXT");
  chmod(path("LOCKED").c_str(), 0);
  chmod(disk.path().c_str(), 0755);
  // Root reads anything; look through the eyes of an ordinary user.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    start();
    FindRecord rec;
    int code = 0;
    if (drives->find_first("LOCKED\\*.*", 0x16, rec) != 0 || strcmp(rec.name, ".") != 0) code |= 1;
    if (drives->change_dir("LOCKED") != -1) code |= 2;
    if (list() != Names{"LOCKED"}) code |= 4;
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// DOS always has "." and ".." in a subdirectory, so there is always a way out.
TEST_F(DrivesTest, AnEnteredDirectoryWithoutReadPermissionListsItsDots) {
  disk.write("LOCKED/SECRET.TXT");
  chmod(path("LOCKED").c_str(), 0333);
  chmod(disk.path().c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    start("LOCKED");
    _exit(list() == Names{".", ".."} ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) != 10) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A scan that stops early and a search replaced keep no listing alive.
TEST_F(DrivesTest, AbandonedSearchesReleaseTheirListings) {
  for (int i = 0; i < 400; ++i) disk.write("F" + std::to_string(i));
  start();
  const long before = Listing::live();
  for (int round = 0; round < 20; ++round) {
    FindRecord rec;
    ASSERT_EQ(drives->find_first("*.*", 0x16, rec), 0);
    for (int n = 1; n < 349; ++n) ASSERT_EQ(drives->find_next(rec), 0);
    disk.write("NEW" + std::to_string(round));
    bump_mtime(disk.path(), round);
  }
  EXPECT_LE(Listing::live(), before + 1);
}

// How many of this process's descriptors lead to the host directory dir.
int descriptors_on(const std::string& dir) {
  int n = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* e = fds ? readdir(fds) : nullptr) {
    char target[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
    if (len > 0 && std::string(target, size_t(len)) == dir) ++n;
  }
  if (fds) closedir(fds);
  return n;
}

// A search the panel stops early holds its directory open until the user
// leaves it, and no longer: the directory left (a mount) is not kept busy.
TEST_F(DrivesTest, ADirectoryLeftIsNotHeldByASearchLeftUnfinished) {
  for (int i = 0; i < 20; ++i) disk.write("BIG/F" + std::to_string(i));
  start("BIG");
  FindRecord rec;
  ASSERT_EQ(drives->find_first("*.*", 0x16, rec), 0);
  ASSERT_EQ(drives->find_next(rec), 0);
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(path("BIG").c_str(), resolved), nullptr);
  const std::string big = resolved;
  EXPECT_EQ(descriptors_on(big), 1);
  ASSERT_EQ(drives->change_dir("C:\\"), 0);
  EXPECT_EQ(descriptors_on(big), 0);
  // The search can still go on, by its paths.
  int more = 0;
  while (drives->find_next(rec) == 0) ++more;
  EXPECT_EQ(more, 20);  // ".", ".." and 20 files, two of them given
}

// A short name once given to a file stays with it while the program runs.
TEST_F(DrivesTest, ShortNameTailsStayWithTheirFiles) {
  disk.write("long name 1.txt", "one");
  start();
  EXPECT_EQ(list(), Names{"LONGNA~1.TXT"});
  disk.write("long name 0.txt", "zero");
  bump_mtime(disk.path(), 1);
  EXPECT_EQ(list(), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  EXPECT_EQ(read_all("LONGNA~1.TXT"), "one");
  EXPECT_EQ(read_all("LONGNA~2.TXT"), "zero");
  // A file gone frees its tail, and the next new file takes the lowest free.
  ASSERT_EQ(unlink(path("long name 1.txt").c_str()), 0);
  disk.write("long name 2.txt", "two");
  disk.write("long name 3.txt", "three");
  bump_mtime(disk.path(), 2);
  EXPECT_EQ(list(), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT"}));
  EXPECT_EQ(read_all("LONGNA~1.TXT"), "two");
  EXPECT_EQ(read_all("LONGNA~2.TXT"), "zero");
  EXPECT_EQ(read_all("LONGNA~3.TXT"), "three");
  // A change the program makes itself keeps them too.
  ASSERT_EQ(drives->make_dir("SUB"), 0);
  EXPECT_EQ(list(), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT", "SUB"}));
  EXPECT_EQ(read_all("LONGNA~1.TXT"), "two");
  EXPECT_EQ(read_all("LONGNA~2.TXT"), "zero");
}

}  // namespace
}  // namespace host::dosfs
