/*
 * Runs DOS file calls against a temporary host directory and checks both sides: the DOS result,
 * and what the host then holds. A test lays out files, links and modes on disk, builds the drives
 * over them, works through DOS paths and reads the directory back directly. The program's path
 * must be set before the drives are built. The drives move the working directory of the whole
 * process, and some tests also change its time zone, limits or signals, so tests in one process
 * share that state. Where permissions matter, a forked child gives up root first and answers by
 * exit code.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "host/common/temporary_files.h"
#include "host/dosfs/attribute_store.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/listing.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

// Extended attributes kept in memory, failing on demand: a file system without them.
class FakeStore final : public AttributeStore {
 public:
  bool on_fat(const std::string&) override { return false; }
  // -1 stands for no stored value, which differs from a stored 0. The second argument is ignored,
  // here and in write.
  int read(const std::string& path, bool) override {
    auto it = bits.find(path);
    return it == bits.end() ? -1 : it->second;
  }
  // The refusal comes before the map is touched, so an earlier value survives it.
  bool write(const std::string& path, uint8_t b, bool) override {
    if (refuse) return false;
    bits[path] = b;
    return true;
  }
  bool erase(const std::string& path) override {
    bits.erase(path);
    return true;
  }
  // Keyed by full host path. Tests also write here directly, to stand for a value changed by
  // another program.
  std::map<std::string, int> bits;
  bool refuse = false;
};

// Fixture with one temporary directory as drive C:. Tests fill disk first and then call start();
// drives is null until then, so the helpers that use it work only afterwards.
class DrivesTest : public ::testing::Test {
 protected:
  // An empty relative_cwd starts at the root, "bin" in disk's bin. Called again, it builds the new
  // Drives before the old one is destroyed, so both exist for a moment. The store is passed as a
  // plain pointer and must outlive the calls that use it.
  void start(const std::string& relative_cwd = "", AttributeStore* store = nullptr) {
    Drives::Config c;
    c.roots['C'] = disk.path();
    c.cwd = disk.path() + (relative_cwd.empty() ? "" : "/" + relative_cwd);
    c.attributes = store;
    c.program_file = program_file;
    drives = std::make_unique<Drives>(c);
  }
  std::string path(const std::string& rel) const { return disk.path() + "/" + rel; }
  // The default mask 0x16 is hidden 0x02, system 0x04 and directory 0x10 together, so entries of
  // all three kinds appear. A failed search and one without matches both give an empty list.
  std::vector<std::string> list(const char* pattern = "*.*", uint16_t mask = 0x16) {
    std::vector<std::string> names;
    FindRecord rec;
    for (int r = drives->find_first(pattern, mask, rec); r == 0; r = drives->find_next(rec)) names.push_back(rec.name);
    return names;
  }
  // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that returns a
  // value; after a failure the record's content means nothing.
  FindRecord record(const std::string& name) {
    FindRecord rec;
    EXPECT_EQ(drives->find_first(name.c_str(), 0x16, rec), 0) << name;
    return rec;
  }
  std::string cwd() {
    char buf[66] = {};
    EXPECT_EQ(drives->get_cwd(buf, sizeof buf), 0);
    return buf;
  }
  // The marker text keeps a failed open apart from an empty file, which gives an empty string.
  std::string read_all(const char* dos) {
    int h = drives->open(dos, StreamMode::ReadBinary);
    if (h < 0) return "<cannot open>";
    std::string s;
    // Bytes come back as 0 to 255 and the end as -1, so c must be an int: held in a char, the byte
    // 0xff could pass for the end.
    for (int c; (c = drives->read_byte(h)) >= 0;) s += char(c);
    drives->close(h);
    return s;
  }
  // Needs a temporary directory on a file system with user attributes; without them the assertion
  // ends this helper, and the calling test goes on.
  void set_xattr(const std::string& rel, const std::string& value) {
    ASSERT_EQ(setxattr(path(rel).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
  }
  mode_t mode(const std::string& rel) {
    struct stat st;
    stat(path(rel).c_str(), &st);
    return st.st_mode & 0777;
  }

  TempDir disk;
  // Read by start() only, so a test must set it beforehand.
  std::string program_file;
  // Declared after disk and so destroyed before it: the drives go while their directory object
  // still exists.
  std::unique_ptr<Drives> drives;
};

using Names = std::vector<std::string>;

TEST_F(DrivesTest, DosNamesFindTheirHostEntries) {
  // The upper-case file already has a valid short name and keeps README.TXT; its lower-case twin
  // must take a tail, README~1.TXT. Bytes with no DOS form become "_", so the two-byte name turns
  // into __~1.TXT.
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
  // A missing last part is no error as long as its directory exists: the host spelling of the
  // directory, SUB DIR, is joined with the new name as typed. A missing directory or an unmapped
  // drive gives an empty string.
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
  // Only the last dot can separate an extension, so a.b.c becomes AB~1.C, and .profile loses its
  // dot to become PROFIL~1. The order is that of the short names: A.TXT comes before AB~1.C
  // because "." sorts before "B".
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
  // 0x20 is archive, 0x22 adds hidden and 0x24 system; RO gets its bit from the mode and .dot its
  // hidden bit from the name.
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
  // An entry with hidden, system or directory set shows only if the mask has that bit. Mask 0x04
  // therefore lists SYS but not HID, while RO and ARCH show under each mask but 0x08.
  for (const Case& c : cases) EXPECT_EQ(list("*.*", c.mask), c.names) << "mask " << c.mask;
}

TEST_F(DrivesTest, FindRecordsCarryAttributesTimesAndSizes) {
  disk.write("DATA.BIN", std::string(1234, 'x'));
  disk.mkdir("DIR");
  int fd = ::open(path("HUGE.BIN").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, int64_t(3) << 30), 0);  // sparse, 3 GiB
  ::close(fd);
  // Forty days after 1 January 1980 is 10 February, as January takes 31 of them; 3661 seconds are
  // 01:01:01. UTIME_OMIT leaves the access time alone.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {315'532'800 + 86400 * 40 + 3661, 0}};  // 1980-02-10 01:01:01 UTC
  // The packed words hold local time, so the zone is fixed to make the expected values hold on any
  // machine.
  setenv("TZ", "UTC", 1);
  tzset();
  utimensat(AT_FDCWD, path("DATA.BIN").c_str(), ts, 0);
  start();
  FindRecord r = record("DATA.BIN");
  EXPECT_EQ(r.attr, 0);
  EXPECT_EQ(r.size, 1234);
  // Year since 1980 from bit 9, month from bit 5, then the day: 0 + 64 + 10 = 74. In the time word
  // the seconds are stored halved, so second 1 becomes 0.
  EXPECT_EQ(r.date, (0 << 9) | (2 << 5) | 10);
  EXPECT_EQ(r.time, (1 << 11) | (1 << 5) | 0);
  EXPECT_STREQ(r.name, "DATA.BIN");
  EXPECT_EQ(record("DIR").size, 0);
  EXPECT_EQ(record("HUGE.BIN").size, INT32_MAX);  // larger than the 32-bit field: the largest it holds
  unsetenv("TZ");
  tzset();
}

TEST_F(DrivesTest, DotDotAtADriveRootStaysThere) {
  disk.mkdir("SUB");
  start();
  EXPECT_EQ(drives->change_dir(".."), 0);
  EXPECT_EQ(cwd(), "C:\\");
  EXPECT_EQ(drives->change_dir("\\..\\..\\SUB"), 0);
  EXPECT_EQ(cwd(), "C:\\SUB");
  EXPECT_EQ(drives->change_dir("..\\..\\.."), 0);
  EXPECT_EQ(cwd(), "C:\\");
  EXPECT_EQ(drives->host_cwd(), disk.path());
}

TEST_F(DrivesTest, ChdirWithADriveLetterKeepsTheCurrentDrive) {
  TempDir other;
  other.mkdir("Deep/Er");
  disk.mkdir("SUB");
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['D'] = other.path();
  c.cwd = disk.path() + "/SUB";
  Drives d(c);
  char buf[66];
  EXPECT_EQ(d.get_drive(), 2);
  ASSERT_EQ(d.change_dir("D:\\DEEP\\ER"), 0);
  EXPECT_EQ(d.get_drive(), 2);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "C:\\SUB");
  char host[PATH_MAX];
  EXPECT_EQ(std::string(getcwd(host, sizeof host)), disk.path() + "/SUB");  // the process follows
  // Only now does D:'s directory matter to the process: switching drives moves the host working
  // directory there.
  d.set_drive(3);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "D:\\DEEP\\ER");
  EXPECT_EQ(std::string(getcwd(host, sizeof host)), other.path() + "/Deep/Er");
  d.set_drive(25);  // unmapped: the current drive stays
  EXPECT_EQ(d.get_drive(), 3);
  EXPECT_EQ(d.change_dir("Q:\\"), -1);
  EXPECT_EQ(d.change_dir(""), -1);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "D:\\DEEP\\ER");
}

TEST_F(DrivesTest, StartsOnTheDriveWithTheLongestMatchingRoot) {
  disk.mkdir("Inner/Sub");
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['E'] = disk.path() + "/Inner";
  c.cwd = disk.path() + "/Inner/Sub";
  Drives d(c);
  char buf[66];
  // Drive 4 is E:, counted from A: as 0: of the two roots that hold the start directory, the
  // longer is taken.
  EXPECT_EQ(d.get_drive(), 4);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "E:\\SUB");
  EXPECT_EQ(d.dos_path_of(disk.path() + "/Inner/Sub/x y.txt"), "E:\\SUB\\XY~1.TXT");
  EXPECT_EQ(d.dos_path_of(disk.path() + "/elsewhere"), "C:\\ELSEWH~1");
  EXPECT_EQ(d.dos_path_of("/proc"), "");
}

TEST_F(DrivesTest, CurrentPathLongerThanTheBufferFails) {
  // C:\ + 7 names of 8 characters + 6 backslashes = 65 characters: fits 66 bytes.
  std::string rel = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
  disk.mkdir(rel + "/H");
  start(rel);
  EXPECT_EQ(cwd().size(), 65u);
  ASSERT_EQ(drives->change_dir("H"), 0);
  char buf[66];
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(drives->get_cwd(buf, 66), -1);
  EXPECT_EQ(buf[0], '#');  // untouched
  char big[80];
  EXPECT_EQ(drives->get_cwd(big, 80), 0);
  EXPECT_EQ(std::string(big).size(), 67u);
}

TEST_F(DrivesTest, RenameNeverReplaces) {
  disk.write("A.TXT", "first");
  disk.write("B.TXT", "second");
  disk.write("lower.txt", "third");
  disk.mkdir("DIR");
  start();
  // The host's rename would silently replace an existing file, so refusing has to be the drives'
  // work, and they compare by DOS rules: b.txt meets B.TXT and LOWER.TXT meets lower.txt.
  EXPECT_EQ(drives->rename_file("A.TXT", "B.TXT"), -1);
  EXPECT_EQ(drives->rename_file("A.TXT", "b.txt"), -1);
  EXPECT_EQ(drives->rename_file("A.TXT", "LOWER.TXT"), -1);  // another entry's case variant
  EXPECT_EQ(drives->rename_file("A.TXT", "DIR"), -1);
  EXPECT_EQ(drives->rename_file("NOSUCH", "C.TXT"), -1);
  // One rule broken by each: empty name, base over 8 characters, two dots, a forbidden "+", a
  // device name, extension over 3, a wildcard, and a directory that does not exist.
  for (const char* bad : {"", "TOOLONGNAME.TXT", "A.B.C", "A+B", "PRN", "A.TXTX", "NEW?.TXT", "NOSUCH\\C.TXT"})
    EXPECT_EQ(drives->rename_file("A.TXT", bad), -1) << bad;
  EXPECT_EQ(disk.read("A.TXT"), "first");
  EXPECT_EQ(disk.read("B.TXT"), "second");
  EXPECT_EQ(disk.read("lower.txt"), "third");

  EXPECT_EQ(drives->rename_file("A.TXT", "New.Txt"), 0);  // made as typed
  EXPECT_EQ(disk.read("New.Txt"), "first");
  EXPECT_FALSE(disk.exists("A.TXT"));
  EXPECT_EQ(drives->rename_file("DIR", "Folder"), 0);
  EXPECT_TRUE(disk.exists("Folder"));
  // FOLDER is found whatever its case, while the last part is made as typed, so the host gets
  // Folder/Moved.txt.
  EXPECT_EQ(drives->rename_file("B.TXT", "FOLDER\\Moved.txt"), 0);  // within the drive
  EXPECT_EQ(disk.read("Folder/Moved.txt"), "second");
  EXPECT_EQ(list(), (Names{"FOLDER", "LOWER.TXT", "NEW.TXT"}));
}

TEST_F(DrivesTest, OnlyTheProgramsOwnFileIsRenamedToKobExe) {
  disk.write("kob2", "program");
  disk.write("OTHER", "data");
  // KOB.EXE is reserved for this one host file: OTHER may not take the name even while no entry
  // has it.
  program_file = path("kob2");
  start();
  EXPECT_EQ(drives->rename_file("OTHER", "KOB.EXE"), -1);
  EXPECT_EQ(drives->rename_file("KOB2", "KOB.EXE"), 0);
  EXPECT_EQ(disk.read("KOB.EXE"), "program");
  EXPECT_EQ(disk.read("OTHER"), "data");
}

TEST_F(DrivesTest, TheProgramNamedKobListsAsKobExe) {
  disk.write("bin/kob", "program");
  program_file = path("bin/kob");
  start("bin");
  EXPECT_EQ(list(), (Names{".", "..", "KOB.EXE"}));
  EXPECT_EQ(drives->dos_path_of(program_file), "C:\\BIN\\KOB.EXE");
  EXPECT_EQ(read_all("KOB.EXE"), "program");
}

// The program's path reads no directory whose names already are short names,
// however crowded: only a name that must be looked up costs its listing.
TEST_F(DrivesTest, TheProgramsPathReadsOnlyTheListingsItNeeds) {
  for (int i = 0; i < 3000; ++i) disk.write("INST/BIN/tool" + std::to_string(i));
  disk.write("INST/BIN/kob", "program");
  disk.write("INST/BIN/Mixed Case Name/kob", "program");
  struct Case {
    const char* program;
    const char* literal;  // also there, if set
    const char* dos;
    size_t reads;
  } cases[] = {
      {"INST/BIN/kob", nullptr, "C:\\INST\\BIN\\KOB.EXE", 0},
      {"INST/BIN/Mixed Case Name/kob", nullptr, "C:\\INST\\BIN\\MIXEDC~1\\KOB.EXE", 1},
      // A file literally named KOB.EXE keeps that name: the program's needs the listing.
      {"INST/BIN/kob", "INST/BIN/KOB.EXE", "C:\\INST\\BIN\\KOB", 1},
  };
  // The cases share one disk, so the one that adds KOB.EXE must stay last: the file would remain
  // for the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    if (c.literal) disk.write(c.literal, "other");
    program_file = path(c.program);
    // A new Drives for each case starts the count of listings at zero. In the second case the one
    // reading is of BIN, to find the tail of Mixed Case Name.
    start();
    EXPECT_EQ(drives->dos_path_of(program_file), c.dos);
    EXPECT_EQ(drives->listings_read(), c.reads);
  }
}

TEST_F(DrivesTest, DeleteTakesWritableFilesOnly) {
  disk.write("GONE.TXT");
  disk.write("KEEP.TXT", "kept");
  chmod(path("KEEP.TXT").c_str(), 0444);
  disk.mkdir("DIR");
  start();
  EXPECT_EQ(drives->delete_file("gone.txt"), 0);
  EXPECT_FALSE(disk.exists("GONE.TXT"));
  EXPECT_EQ(drives->delete_file("GONE.TXT"), -1);
  // To unlink, the host asks for write permission on the directory, not the file, so a read-only
  // file is kept by the drives' own check.
  EXPECT_EQ(drives->delete_file("KEEP.TXT"), -1);
  EXPECT_EQ(disk.read("KEEP.TXT"), "kept");
  EXPECT_EQ(drives->delete_file("DIR"), -1);
  EXPECT_TRUE(disk.exists("DIR"));
}

TEST_F(DrivesTest, MakeAndRemoveDirectories) {
  disk.mkdir("Full");
  disk.write("Full/F");
  disk.write("FILE");
  disk.mkdir("Here");
  start("Here");
  EXPECT_EQ(drives->make_dir("\\NewDir"), 0);
  EXPECT_TRUE(disk.exists("NewDir"));
  // Fails because NewDir, made above, matches whatever the case; newdir.x below is a different
  // name and goes through.
  EXPECT_EQ(drives->make_dir("\\NEWDIR"), -1);
  EXPECT_EQ(drives->make_dir("\\newdir.x"), 0);  // no case variant of anything
  EXPECT_EQ(drives->make_dir("\\TOOLONGNAME"), -1);
  EXPECT_EQ(drives->make_dir("\\FILE"), -1);
  EXPECT_EQ(drives->remove_dir("\\FULL"), -1);  // not empty
  EXPECT_TRUE(disk.exists("Full/F"));
  EXPECT_EQ(drives->remove_dir("\\FILE"), -1);
  EXPECT_TRUE(disk.exists("FILE"));
  // The directory is empty, so only its being current can protect it; "." names the same one.
  EXPECT_EQ(drives->remove_dir("\\HERE"), -1);  // the current directory
  EXPECT_EQ(drives->remove_dir("."), -1);
  EXPECT_EQ(drives->remove_dir("\\NEWDIR"), 0);
  EXPECT_FALSE(disk.exists("NewDir"));
}

TEST_F(DrivesTest, WriteStreamsEndLinesWithCrLf) {
  disk.write("OLD.TXT", "old content that is long");
  start();
  int h = drives->open("NEW.TXT", StreamMode::WriteText);
  ASSERT_GE(h, 0);
  EXPECT_EQ(drives->write(h, "one\ntwo\n\nend", 12), 12);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(disk.read("NEW.TXT"), "one\r\ntwo\r\n\r\nend");
  h = drives->open("old.txt", StreamMode::WriteText);  // truncates what it opens
  ASSERT_GE(h, 0);
  drives->write(h, "x\n", 2);
  drives->close(h);
  EXPECT_EQ(disk.read("OLD.TXT"), "x\r\n");
  EXPECT_FALSE(disk.exists("old.txt") && !disk.exists("OLD.TXT"));
}

// A write stream never closed goes with the drives, and so does its place
// among the files an ending signal removes.
TEST_F(DrivesTest, AnAbandonedWriteStreamGivesBackItsSignalGuard) {
  namespace tf = host::common::temporary_files;
  auto free_slots = [] {
    std::vector<int> slots;
    for (int s; (s = tf::hold("/nonexistent/kob-test")) >= 0;) slots.push_back(s);
    for (int s : slots) tf::release(s);
    return slots.size();
  };
  const size_t before = free_slots();
  start();
  ASSERT_GE(drives->open("NEW.TXT", StreamMode::WriteText), 0);
  // Destroys the drives with the stream still open, which must neither keep its slot nor leave
  // NEW.TXT behind.
  drives.reset();
  EXPECT_EQ(free_slots(), before);
  EXPECT_EQ(disk.exists("NEW.TXT"), false);
}

TEST_F(DrivesTest, StreamsRefuseWhatTheyMustNotTouch) {
  disk.write("RO.TXT", "protected");
  chmod(path("RO.TXT").c_str(), 0444);
  disk.mkdir("DIR");
  ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0644), 0);
  start();
  // Root may write a 0444 file, so when the tests run as root the host would not refuse this; the
  // drives judge by the write bit.
  EXPECT_EQ(drives->open("RO.TXT", StreamMode::ReadWriteBinary), -1);
  EXPECT_EQ(drives->open("RO.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(disk.read("RO.TXT"), "protected");
  EXPECT_EQ(read_all("RO.TXT"), "protected");
  for (StreamMode m : {StreamMode::ReadBinary, StreamMode::ReadWriteBinary, StreamMode::WriteText}) {
    EXPECT_EQ(drives->open("DIR", m), -1);
    EXPECT_EQ(drives->open("FIFO", m), -1);  // and without blocking
  }
  EXPECT_EQ(drives->open("NOSUCH.TXT", StreamMode::ReadWriteBinary), -1);
  EXPECT_EQ(drives->open("BAD+NAME.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->open("PRN", StreamMode::WriteText), -1);
  EXPECT_FALSE(disk.exists("PRN"));
}

TEST_F(DrivesTest, PositionsAndReadWriteStreams) {
  disk.write("DATA", "0123456789");
  start();
  int h = drives->open("DATA", StreamMode::ReadWriteBinary);
  ASSERT_GE(h, 0);
  EXPECT_EQ(drives->read_byte(h), '0');
  EXPECT_EQ(drives->read_byte(h), '1');
  EXPECT_EQ(drives->get_pos(h), 2);
  EXPECT_EQ(drives->write(h, "ab", 2), 2);  // at the reader's place, no CR added
  EXPECT_EQ(drives->get_pos(h), 4);
  EXPECT_EQ(drives->read_byte(h), '4');
  EXPECT_EQ(drives->set_pos(h, 9), 0);
  EXPECT_EQ(drives->read_byte(h), '9');
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(drives->set_pos(h, -1), -1);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(drives->close(h), -1);
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(disk.read("DATA"), "01ab456789");
}

TEST_F(DrivesTest, FileTimesInPackedWords) {
  disk.write("OLD", "untouched");
  disk.write("NEW", "data");
  struct timespec ts[2] = {{0, UTIME_OMIT}, {157'766'400, 0}};  // 1975
  utimensat(AT_FDCWD, path("OLD").c_str(), ts, 0);
  start();
  uint16_t t = 1, d = 1;
  int h = drives->open("OLD", StreamMode::ReadBinary);
  ASSERT_GE(h, 0);
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(d, (0 << 9) | (1 << 5) | 1);  // read as 1980-01-01 00:00:00
  EXPECT_EQ(t, 0);
  drives->close(h);
  EXPECT_EQ(record("OLD").date, (0 << 9) | (1 << 5) | 1);

  h = drives->open("NEW", StreamMode::ReadWriteBinary);
  ASSERT_GE(h, 0);
  const uint16_t want_t = (13 << 11) | (45 << 5) | 10, want_d = (19 << 9) | (6 << 5) | 30;  // 1999-06-30 13:45:20
  ASSERT_EQ(drives->set_file_time(h, want_t, want_d), 0);
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(t, want_t);
  EXPECT_EQ(d, want_d);
  // February 1999 has 28 days, so day 30 runs over by two and reads back as 2 March; it is not
  // refused.
  ASSERT_EQ(drives->set_file_time(h, 0, (19 << 9) | (2 << 5) | 30), 0);  // 30 February
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(d, (19 << 9) | (3 << 5) | 2);
  drives->close(h);
  EXPECT_EQ(disk.read("NEW"), "data");
  EXPECT_EQ(disk.read("OLD"), "untouched");
}

TEST_F(DrivesTest, AttributesSetAndReadBack) {
  disk.write("F.TXT");
  disk.mkdir("D");
  start();
  // The settable bits are read-only, hidden, system and archive; 0x27 is all four. Ending with
  // 0x00 shows that they can be cleared again.
  for (int a : {0x01, 0x02, 0x04, 0x20, 0x22, 0x27, 0x00}) {
    ASSERT_EQ(drives->set_attributes("F.TXT", uint16_t(a)), 0) << a;
    EXPECT_EQ(drives->get_attributes("f.txt"), a);
    EXPECT_EQ(record("F.TXT").attr, a);
  }
  EXPECT_EQ(drives->set_attributes("D", 0x03), 0);
  EXPECT_EQ(drives->get_attributes("D"), 0x13);
  EXPECT_EQ(mode("D") & S_IWUSR, 0u);
  EXPECT_EQ(drives->set_attributes("D", 0x00), 0);
  EXPECT_EQ(drives->get_attributes("D"), 0x10);
  EXPECT_NE(mode("D") & S_IWUSR, 0u);

  // Stored as Samba's hex text; read-only lives in the owner write bit.
  chmod(path("F.TXT").c_str(), 0664);
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x23), 0);
  char value[16] = {};
  // The stored text has no final NUL, so the size is 4, and the zeroed buffer ends the string for
  // the comparison.
  ASSERT_EQ(getxattr(path("F.TXT").c_str(), "user.DOSATTRIB", value, sizeof value), 4);
  EXPECT_STREQ(value, "0x23");
  // Only the owner's write bit goes, 0664 to 0464; the group keeps its own, and giving the bit
  // back restores 0664.
  EXPECT_EQ(mode("F.TXT"), 0464u);
  // Linux lets an ordinary owner change a user attribute only with write permission, so the write
  // bit must be back before the value is stored.
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x20), 0);  // the xattr changes on a read-only file
  EXPECT_EQ(mode("F.TXT"), 0664u);

  // Bits set through a Samba share (its binary form) show.
  set_xattr("F.TXT", std::string("\0\0\5\0\5\0\0\0\x11\0\0\0\x06\0\0\0\0\0\0\0\0\0\0\0", 24));
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x06);

  // Volume label, directory and the higher bits cannot be set. 0x30 fails as a whole, although its
  // 0x20 alone would be accepted.
  for (int bad : {0x08, 0x10, 0x18, 0x30, 0x40, 0x100})
    EXPECT_EQ(drives->set_attributes("F.TXT", uint16_t(bad)), -1) << bad;
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x06);
  EXPECT_EQ(drives->get_attributes("NOSUCH"), -1);
  EXPECT_EQ(drives->set_attributes("NOSUCH", 0), -1);
}

TEST_F(DrivesTest, ALeadingDotAlwaysHides) {
  disk.write(".hidden");
  start();
  EXPECT_EQ(drives->get_attributes("HIDDEN~1"), 0x02);
  // The name itself hides the file, so a request without 0x02 could never read back as asked and
  // is refused; 0x06 contains the bit and is stored.
  EXPECT_EQ(drives->set_attributes("HIDDEN~1", 0x00), -1);  // cannot be stored
  EXPECT_EQ(drives->set_attributes("HIDDEN~1", 0x06), 0);
  EXPECT_EQ(drives->get_attributes("HIDDEN~1"), 0x06);
}

TEST_F(DrivesTest, BitsThatCannotBeStoredFailAndChangeNothing) {
  FakeStore store;
  store.refuse = true;
  disk.write("F.TXT", "data");
  chmod(path("F.TXT").c_str(), 0444);
  start("", &store);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x01);
  // Two changes in one call, where the store refuses one. The write bit must not stay changed when
  // the value fails, or the file would be left half changed: mode 0444 and attribute 0x01 remain.
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x02), -1);  // hidden, and read-only off
  EXPECT_EQ(mode("F.TXT"), 0444u);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x01);
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x00), 0);  // read-only alone needs no extended attribute
  EXPECT_EQ(mode("F.TXT"), 0644u);
  store.refuse = false;
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x24), 0);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x24);
  EXPECT_EQ(disk.read("F.TXT"), "data");
}

TEST_F(DrivesTest, AwkwardHostNamesStayUsable) {
  std::string long_name = std::string(251, 'n') + ".txt";
  disk.write(long_name, "long");
  disk.write("Readme.txt", "mixed");
  disk.write("readme.txt", "lower");
  disk.write("my  file.tar.gz", "spaces and dots");
  disk.write("\xc3\x28.bin", "not utf-8");
  start();
  // Readme.txt and readme.txt both want README.TXT, and only one can have it; the other gets the
  // tail. "my  file.tar.gz" drops its spaces and inner dot, keeps six characters and takes the
  // last extension: MYFILE~1.GZ.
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

TEST_F(DrivesTest, AWorkingDirectoryDeletedMeanwhile) {
  disk.mkdir("GONE");
  start("GONE");
  ASSERT_EQ(rmdir(path("GONE").c_str()), 0);
  EXPECT_EQ(list(), (Names{".", ".."}));
  EXPECT_EQ(cwd(), "C:\\GONE");
  EXPECT_EQ(drives->open("NEW.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->get_attributes("X"), -1);
  EXPECT_EQ(drives->change_dir(".."), 0);
  EXPECT_EQ(cwd(), "C:\\");
}

TEST_F(DrivesTest, AnUnreadableDirectoryListsOnlyItsDots) {
  disk.write("LOCKED/SECRET.TXT");
  chmod(path("LOCKED").c_str(), 0);
  // The child may run under another user id and must be able to pass through the temporary
  // directory to reach LOCKED.
  chmod(disk.path().c_str(), 0755);
  // Root reads anything; look through the eyes of an ordinary user.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Permission bits do not bind root. The group goes first, because after setuid the process may
    // no longer change it. Exit code 10 tells the parent that this failed and the test must be
    // skipped.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    start();
    FindRecord rec;
    // One bit per failed check, since an EXPECT in the child would be recorded only in the child's
    // memory. _exit ends it without running the test program's own exit steps.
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

// A DOS program can never leave its drive: links that lead out of it, or
// nowhere, are no part of the drive; links within it work as the entries they name.
TEST_F(DrivesTest, LinksLeadingOutOfTheDriveAreNoPartOfIt) {
  TempDir outside;
  outside.write("SECRET.TXT", "keep");
  disk.write("SUB/IN.TXT", "inside");
  ASSERT_EQ(symlink(outside.path().c_str(), path("OUT").c_str()), 0);
  ASSERT_EQ(symlink((outside.path() + "/SECRET.TXT").c_str(), path("LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/x", path("DANGLE").c_str()), 0);
  ASSERT_EQ(symlink("SUB", path("INSIDE").c_str()), 0);
  ASSERT_EQ(symlink("../SUB/IN.TXT", path("SUB/UP.TXT").c_str()), 0);
  const mode_t secret_mode = [&] {
    struct stat st;
    stat((outside.path() + "/SECRET.TXT").c_str(), &st);
    return st.st_mode;
  }();
  start();
  EXPECT_EQ(list(), (Names{"INSIDE", "SUB"}));
  EXPECT_EQ(list("LINK.TXT"), Names{});
  EXPECT_EQ(read_all("INSIDE\\IN.TXT"), "inside");
  EXPECT_EQ(read_all("SUB\\UP.TXT"), "inside");
  for (const char* p : {"LINK.TXT", "OUT\\SECRET.TXT"}) {
    EXPECT_EQ(drives->open(p, StreamMode::WriteText), -1) << p;
    EXPECT_EQ(drives->open(p, StreamMode::ReadBinary), -1) << p;
    EXPECT_EQ(drives->get_attributes(p), -1) << p;
    EXPECT_EQ(drives->set_attributes(p, 0x01), -1) << p;
    EXPECT_EQ(drives->delete_file(p), -1) << p;
    EXPECT_EQ(drives->rename_file(p, "MOVED.TXT"), -1) << p;
    EXPECT_EQ(drives->host_path(p), "") << p;
  }
  EXPECT_EQ(drives->open("OUT\\NEW.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->make_dir("OUT\\NEWDIR"), -1);
  EXPECT_EQ(drives->change_dir("OUT"), -1);
  // An ordinary host open for creation follows a dangling link and tries to make its target; here
  // the link is refused.
  EXPECT_EQ(drives->open("DANGLE", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->change_dir("INSIDE"), 0);
  EXPECT_EQ(read_all("IN.TXT"), "inside");
  EXPECT_EQ(outside.read("SECRET.TXT"), "keep");
  struct stat st;
  ASSERT_EQ(stat((outside.path() + "/SECRET.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode, secret_mode);
  EXPECT_FALSE(outside.exists("NEW.TXT") || outside.exists("NEWDIR"));
  EXPECT_FALSE(disk.exists("MOVED.TXT"));
  EXPECT_NE(access("/nonexistent/x", F_OK), 0);
}

TEST_F(DrivesTest, RenamingTheCurrentDirectoryKeepsUsInIt) {
  disk.write("Old/Inner/F.TXT", "f");
  start("Old/Inner");
  ASSERT_EQ(drives->rename_file("\\OLD", "\\NEW"), 0);
  EXPECT_EQ(cwd(), "C:\\NEW\\INNER");
  EXPECT_EQ(read_all("F.TXT"), "f");
}

TEST_F(DrivesTest, DriveFiguresFromTheHost) {
  start();
  FatInfo info;
  ASSERT_EQ(drives->fat_info(0, info), 0);
  EXPECT_EQ(info.bytes_per_sector, 512);
  EXPECT_EQ(info.fat_id, 0xF8);
  EXPECT_GE(info.sectors_per_cluster, 1);
  EXPECT_GT(info.clusters, 0);
  EXPECT_EQ(drives->fat_info(3, info), 0);
  EXPECT_EQ(drives->fat_info(4, info), -1);  // D: is not mapped
}


// Every host name in a directory, hidden ones included.
Names host_names(const std::string& dir) {
  Names out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) out.push_back(e->d_name);
    closedir(d);
  }
  // readdir gives no fixed order, so the names are sorted to compare with a list. A directory that
  // cannot be opened gives an empty one.
  std::sort(out.begin(), out.end());
  return out;
}

// A directory's change the listing cache cannot miss, however coarse the clock.
void bump_mtime(const std::string& dir, int step) {
  // Each step gives another modification time, 1000001 for step 1, so two changes within one clock
  // tick still differ.
  struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + step, 0}};
  utimensat(AT_FDCWD, dir.c_str(), t, 0);
}

// Samba takes read-only from the stored value alone, so it moves with the write bit.
TEST_F(DrivesTest, TheStoredValueCarriesReadOnlyWithTheWriteBit) {
  FakeStore store;
  disk.write("F.TXT");
  chmod(path("F.TXT").c_str(), 0644);
  start("", &store);
  // Though the mode alone is enough for the drives to show read-only, 0x01 is stored as well, so
  // both places agree.
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x01), 0);  // nothing stored before
  EXPECT_EQ(store.bits[path("F.TXT")], 0x01);
  EXPECT_EQ(mode("F.TXT"), 0444u);
  // Written straight into the store: archive with read-only. Asking for 0x20 must clear 0x01 there
  // and return the write bit.
  store.bits[path("F.TXT")] = 0x21;
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x20), 0);
  EXPECT_EQ(store.bits[path("F.TXT")], 0x20);
  EXPECT_EQ(mode("F.TXT"), 0644u);
  // Reading, the write bit is the truth.
  store.bits[path("F.TXT")] = 0x01;
  // The store says read-only, but the mode is 0644, and the mode wins.
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x00);
}

// Another drive's root, any drive's current directory and what holds them stay.
TEST_F(DrivesTest, RemoveDirectoryLeavesEveryDrivesPlaces) {
  disk.mkdir("E");
  disk.mkdir("Outer/Inner");
  disk.mkdir("F/Cur");
  disk.mkdir("Free");
  Drives::Config c;
  c.roots = {{'C', disk.path()}, {'E', path("E")}, {'G', path("Outer/Inner")}, {'F', path("F")}};
  c.cwd = disk.path();
  drives = std::make_unique<Drives>(c);
  ASSERT_EQ(drives->change_dir("F:\\CUR"), 0);
  for (const char* dir : {"\\E", "\\OUTER\\INNER", "\\F\\CUR", "E:\\", "E:."}) {
    EXPECT_EQ(drives->remove_dir(dir), -1) << dir;
  }
  EXPECT_TRUE(disk.exists("E") && disk.exists("Outer/Inner") && disk.exists("F/Cur"));
  EXPECT_EQ(drives->remove_dir("\\FREE"), 0);
}

// DOS always has "." and ".." in a subdirectory, so there is always a way out.
TEST_F(DrivesTest, AnEnteredDirectoryWithoutReadPermissionListsItsDots) {
  disk.write("LOCKED/SECRET.TXT");
  // 0333 allows entering and creating but not reading, so the process can stand in the directory
  // while its listing fails.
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
    // Takes the search to its 349th entry of at least 400, then leaves it unfinished. The new file
    // and time below force the next round to read a fresh listing, so a search that kept its old
    // one would add one each round.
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
    // readlink adds no NUL, so the length bounds the string; "." and ".." are no links and give
    // -1, which skips them.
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
  // /proc shows descriptors with all links resolved, so the path compared must be resolved too.
  const std::string big = realpath(path("BIG").c_str(), nullptr);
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
  // Sorts before the first file, so tails given out afresh in name order would hand it ~1, and the
  // old short name would open another file.
  disk.write("long name 0.txt", "zero");
  bump_mtime(disk.path(), 1);
  EXPECT_EQ(list(), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  EXPECT_EQ(read_all("LONGNA~1.TXT"), "one");
  EXPECT_EQ(read_all("LONGNA~2.TXT"), "zero");
  // A file gone frees its tail, and the next new file takes the lowest free.
  ASSERT_EQ(unlink(path("long name 1.txt").c_str()), 0);
  // ~2 stays with zero; of the two new files one takes the freed ~1 and the other ~3.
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

// A text stream replaces the old file only when it was written whole.
TEST_F(DrivesTest, AWriteStreamThatFailsLeavesTheOldFile) {
  disk.write("LIST.DIR", "old list");
  chmod(path("LIST.DIR").c_str(), 0640);
  start();
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  const std::string big(5000, 'x');
  setrlimit(RLIMIT_FSIZE, &small);
  int results[4] = {};
  for (int i = 0; i < 2; ++i) {
    // The first pass replaces an existing file, the second creates one. A failed write must make
    // the close fail too, since the close is what puts the new content in place.
    const int h = drives->open(i ? "NEW.DIR" : "LIST.DIR", StreamMode::WriteText);
    results[2 * i] = h < 0 ? -2 : drives->write(h, big.data(), int(big.size()));
    results[2 * i + 1] = h < 0 ? -2 : drives->close(h);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(results[0], -1);
  EXPECT_EQ(results[1], -1);
  EXPECT_EQ(results[2], -1);
  EXPECT_EQ(results[3], -1);
  EXPECT_EQ(disk.read("LIST.DIR"), "old list");
  EXPECT_EQ(host_names(disk.path()), Names{"LIST.DIR"});

  const int h = drives->open("LIST.DIR", StreamMode::WriteText);
  ASSERT_GE(h, 0);
  EXPECT_EQ(disk.read("LIST.DIR"), "old list");  // until the close
  EXPECT_EQ(drives->write(h, "new\n", 4), 4);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(disk.read("LIST.DIR"), "new\r\n");
  EXPECT_EQ(mode("LIST.DIR"), 0640u);
  EXPECT_EQ(host_names(disk.path()), Names{"LIST.DIR"});
}
}  // namespace
}  // namespace host::dosfs
