/*
 * Checks COPY by the exact text it prints and the state of the disk afterwards. Most tests go
 * through CopyTest, which hands copy_command one FakeDrive as both its DOS calls and its host
 * paths, and a Capture that collects the messages. FakeDrive turns DOS names into paths under a
 * temporary directory, and its other answers build on that lookup. The last test uses the real
 * Drives instead, because confinement to the drive is that layer's work and FakeDrive does not
 * model links.
 */
#include "host/interpreter/copy_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "support/forwarding_dos.h"
#include "support/temp_dir.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

// Just enough of a DOS drive for COPY: drive C: over a temporary directory,
// names resolved case-insensitively, nothing else.
class FakeDrive final : public kob::test::FailingDos, public host::HostPaths {
 public:
  // The root must have no trailing slash: the lookup appends "/" and a name, and ".." compares the
  // path with the root to know when to stop.
  explicit FakeDrive(std::string root) : root_(std::move(root)) {}
  // Walks the name part by part and returns the host path in the disk's own spelling, or an empty
  // string when a part is missing or the drive is not C:. With SUB and SUB/B.TXT on disk,
  // "c:\\sub\\b.txt" gives the root followed by /SUB/B.TXT.
  std::string host_path(const char* dos) override {
    std::string p = dos;
    if (p.size() >= 2 && p[1] == ':') {
      if (toupper(p[0]) != 'C') return {};
      p = p.substr(2);
    }
    // Only a leading separator starts at the root. "C:" alone leaves nothing after the cut and so
    // means the current directory.
    std::string at = p.empty() || (p[0] != '\\' && p[0] != '/') ? host_cwd() : root_;
    size_t i = 0;
    // The last part ends at p.size(), which sets i one past it and ends the loop. An empty p still
    // makes one round, with an empty part that is skipped.
    while (i <= p.size()) {
      size_t j = p.find_first_of("\\/", i);
      if (j == std::string::npos) j = p.size();
      std::string part = p.substr(i, j - i);
      i = j + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // At the root ".." stays where it is, so a name cannot climb out of the temporary
        // directory.
        if (at != root_) at = at.substr(0, at.find_last_of('/'));
        continue;
      }
      // The directory is searched because host names are case-sensitive: B.TXT finds b.txt, and
      // found takes the spelling on disk.
      std::string found;
      if (DIR* d = opendir(at.c_str())) {
        while (dirent* e = readdir(d))
          if (!strcasecmp(e->d_name, part.c_str())) found = e->d_name;
        closedir(d);
      }
      if (found.empty()) return {};
      at += "/" + found;
    }
    return at;
  }
  std::string host_cwd() override { return root_ + cwd_; }
  // Splits the name into a directory, which must exist, and a leaf, which need not. On Ok, out
  // holds an open descriptor of the directory and the name to write in it, so the target no longer
  // depends on a path.
  TargetResult write_target(const char* dos, const std::string& new_name, WriteTarget& out) override {
    std::string p = dos;
    // The colon counts as a cut too, so "C:NEW.TXT" gives the parent "C:", which host_path takes
    // as the current directory.
    size_t cut = p.find_last_of("\\/:");
    std::string parent = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string leaf = cut == std::string::npos ? p : p.substr(cut + 1);
    std::string dir = parent.empty() ? host_cwd() : host_path(parent.c_str());
    if (dir.empty()) return TargetResult::NoPath;
    std::string existing = host_path(dos);
    out.exists = !existing.empty();
    // An existing entry keeps its spelling on disk, so copying to B.TXT replaces b.txt. Otherwise
    // new_name is used, or the typed leaf if that is empty.
    out.name = out.exists ? existing.substr(existing.rfind('/') + 1) : new_name.empty() ? leaf : new_name;
    out.dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return out.dir_fd < 0 ? TargetResult::NoPath : TargetResult::Ok;
  }
  // Builds the DOS attribute bits from the host file: SUB gives 0x10, a file of mode 0444 gives 1
  // for read-only, and .HID gives 2 for hidden. A missing file gives -1.
  int get_attributes(const char* dos) override {
    std::string h = host_path(dos);
    struct stat st {};
    if (h.empty() || stat(h.c_str(), &st) != 0) return -1;
    int a = S_ISDIR(st.st_mode) ? 0x10 : 0;
    if (!(st.st_mode & S_IWUSR)) a |= 1;
    if (h.substr(h.find_last_of('/') + 1)[0] == '.') a |= 2;
    return a;
  }
  int open_to_read(const char* dos) override {
    std::string h = host_path(dos);
    struct stat st {};
    if (h.empty() || stat(h.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // O_NONBLOCK keeps the open from waiting if the entry has become a FIFO since the stat; for a
    // regular file it changes nothing.
    return ::open(h.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // Device and inode together name the file itself, so A.TXT, a.txt and C:\A.TXT give equal ids
  // however they are typed.
  int file_id(const char* dos, FileId& id) override {
    std::string h = host_path(dos);
    struct stat st {};
    if (h.empty() || stat(h.c_str(), &st) != 0) return -1;
    id = FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return 0;
  }
  int get_drive() override { return drive_; }
  // Drives count from A: as 0, so 2 is C:. Other numbers are dropped without an error, and a
  // caller learns of it only by asking get_drive again.
  void set_drive(int d) override {
    if (d == 2) drive_ = d;
  }
  // Replaces the current directory instead of moving on from it, so rel is counted from the root
  // and must be spelled as on disk; an empty rel is the root.
  void chdir(const std::string& rel) { cwd_ = "/" + rel; }

 private:
  std::string root_;
  std::string cwd_;
  int drive_ = 2;
};

class Capture final : public InterpreterSession {
 public:
  void print(std::string_view t) override { out += t; }
  void hand_over_terminal() override {}
  void take_back_terminal() override {}
  // Only counted, so that copy below can check that a command asks for it exactly once.
  void hold_message() override { ++holds; }
  std::string out;
  int holds = 0;
};

const std::string kCopied = "        1 file(s) copied\n";
const std::string kNone = "        0 file(s) copied\n";

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.write("A.TXT", "source data\n");
    disk.mkdir("SUB");
    // An old time, to see it kept.
    struct timespec t[2] = {{0, UTIME_OMIT}, {756'482'738, 0}};
    utimensat(AT_FDCWD, (disk.path() + "/A.TXT").c_str(), t, 0);
  }
  std::string copy(const std::string& args) {
    // A new Capture for each command, so the count of holds and the returned text belong to this
    // one alone.
    Capture s;
    copy_command(dos, dos, args, s);
    EXPECT_EQ(s.holds, 1) << "every message is held in view once";
    return s.out;
  }
  time_t mtime(const std::string& rel) {
    struct stat st {};
    stat((disk.path() + "/" + rel).c_str(), &st);
    return st.st_mtime;
  }
  mode_t mode(const std::string& rel) {
    struct stat st {};
    stat((disk.path() + "/" + rel).c_str(), &st);
    return st.st_mode & 07777;
  }
  // Entries of a directory, to see that no temporary file stays behind.
  std::vector<std::string> entries(const std::string& rel = "") {
    // Leaves out only "." and "..", so a forgotten temporary with a leading dot still shows up.
    // Sorting is needed because readdir has no fixed order; it goes by byte value, so SUB comes
    // before b.txt.
    std::vector<std::string> out;
    if (DIR* d = opendir((disk.path() + "/" + rel).c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)) out.push_back(e->d_name);
      closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir disk;
  // Declared after disk, as members are built in that order and this one needs the path of disk.
  FakeDrive dos{disk.path()};
};

TEST_F(CopyTest, OntoItselfNeverTruncates) {
  // These reach the source in different ways: no destination, "." and C: mean the current
  // directory, where the copy would again be A.TXT, and a.txt differs only in case.
  for (const char* args : {"A.TXT ", "A.TXT A.TXT", "A.TXT a.txt", "A.TXT C:", "A.TXT .", "A.TXT C:\\A.TXT"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(copy(args), "File cannot be copied onto itself\n" + kNone);
    EXPECT_EQ(disk.read("A.TXT"), "source data\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A.TXT", "SUB"}));
  }
}

TEST_F(CopyTest, IntoADirectoryOrADriveUnderItsOwnName) {
  dos.chdir("SUB");
  EXPECT_EQ(copy("\\A.TXT"), kCopied);  // empty destination: the current directory
  EXPECT_EQ(disk.read("SUB/A.TXT"), "source data\n");
  disk.mkdir("D2");
  dos.chdir("");
  // Three spellings of one directory. The second and third rounds find the copy of the round
  // before, so they also replace an existing file.
  for (const char* dest : {"D2", "d2\\", "C:\\D2"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(copy(std::string("A.TXT ") + dest), kCopied);
    EXPECT_EQ(disk.read("D2/A.TXT"), "source data\n");
    EXPECT_EQ(mtime("D2/A.TXT"), 756'482'738);
    EXPECT_EQ(entries("D2"), (std::vector<std::string>{"A.TXT"}));
  }
}

TEST_F(CopyTest, OntoANewNameKeepsTheTimeAndTakesTheUmask) {
  // With 027 a source of 0644 must give 0640. The old mask is put back before the checks so that
  // later files are not made with this one.
  mode_t old = umask(027);
  EXPECT_EQ(copy("A.TXT New.txt"), kCopied);
  umask(old);
  EXPECT_EQ(disk.read("New.txt"), "source data\n");  // made as typed, case kept
  EXPECT_EQ(mtime("New.txt"), 756'482'738);
  EXPECT_EQ(mode("New.txt"), 0640u);
  EXPECT_EQ(copy("A.TXT SUB\\B.TXT"), kCopied);
  EXPECT_EQ(disk.read("SUB/B.TXT"), "source data\n");
  // A trailing dot is not part of the name.
  EXPECT_EQ(copy("A.TXT SUB\\C."), kCopied);
  EXPECT_EQ(entries("SUB"), (std::vector<std::string>{"B.TXT", "C"}));
  // Once the trailing dot is dropped this is the source itself, so the check for copying onto
  // itself must look at the name without it.
  EXPECT_EQ(copy("A.TXT A.TXT."), "File cannot be copied onto itself\n" + kNone);
}

TEST_F(CopyTest, OntoAnExistingFileReplacesItKeepingItsPermissions) {
  disk.write("b.txt", "old and longer contents\n");
  // An unlikely mode on purpose: 0604 would hardly come from the source or the umask, so finding
  // it afterwards means the old file's mode was kept.
  chmod((disk.path() + "/b.txt").c_str(), 0604);
  EXPECT_EQ(copy("A.TXT B.TXT"), kCopied);
  EXPECT_EQ(disk.read("b.txt"), "source data\n");
  EXPECT_EQ(mode("b.txt"), 0604u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.TXT", "SUB", "b.txt"}));
}

TEST_F(CopyTest, RefusalsLeaveTheDiskAsItWas) {
  disk.write("RO.TXT", "keep me\n");
  // FakeDrive reads the owner's write bit rather than trying to write, so the refusal also holds
  // when the tests run as root.
  chmod((disk.path() + "/RO.TXT").c_str(), 0444);
  disk.write(".HID", "hidden\n");
  // Errors in the parameters themselves, the last three cases, print no count of copied files; a
  // refused copy adds the line with 0. LONGNAMES is refused for 9 letters where 8 fit, and TEXT
  // for 4 where 3 fit.
  struct Case {
    const char* args;
    std::string out;
  } cases[] = {
      {"NOSUCH.TXT SUB", "File not found - NOSUCH.TXT\n" + kNone},
      {"nosuch.txt", "File not found - NOSUCH.TXT\n" + kNone},
      {"SUB X.TXT", "File not found - SUB\n" + kNone},
      {".HID SUB", "File not found - .HID\n" + kNone},
      {"A.TXT Q:", "Invalid drive specification\n" + kNone},
      {"A.TXT Q:\\X.TXT", "Invalid drive specification\n" + kNone},
      {"A.TXT RO.TXT", "Access denied\n" + kNone},
      {"A.TXT NOSUCH\\B.TXT", "Invalid path\n" + kNone},
      {"A.TXT .*", "File creation error\n" + kNone},  // a pattern leaving no name
      {"A.TXT A.B.C", "File creation error\n" + kNone},
      {"A.TXT PRN", "File creation error\n" + kNone},
      {"A.TXT LONGNAMES.TXT", "File creation error\n" + kNone},  // no 8.3 name, as for any new entry
      {"A.TXT NAME.TEXT", "File creation error\n" + kNone},
      {"A.TXT B C", "Too many parameters - C\n"},
      {"", "Required parameter missing\n"},
      {"A.TXT /Q", "Invalid switch - /Q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(copy(c.args), c.out);
    // The cases share one disk, so this same listing after each also makes sure the next starts
    // from the same state.
    EXPECT_EQ(entries(), (std::vector<std::string>{".HID", "A.TXT", "RO.TXT", "SUB"}));
    EXPECT_TRUE(entries("SUB").empty());
    EXPECT_EQ(disk.read("RO.TXT"), "keep me\n");
  }
}

TEST_F(CopyTest, AFullDiskLeavesNoPartialCopyAndTheOldDestinationIntact) {
  disk.write("BIG.DAT", std::string(200000, 'x'));
  disk.write("OLD.DAT", "old\n");
  // A file size limit makes the write fail as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Half of BIG.DAT's 200000 bytes, so the copy fails midway, with part of it written. Only the
  // soft limit is lowered, which the process may raise again.
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  // Both copies are made before anything is checked, so the limit is lifted again before a failed
  // check has to write its report.
  const std::string to_old = copy("BIG.DAT OLD.DAT");
  const std::string to_new = copy("BIG.DAT NEW.DAT");
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(to_old, "Insufficient disk space\n" + kNone);
  EXPECT_EQ(to_new, "Insufficient disk space\n" + kNone);
  EXPECT_EQ(disk.read("OLD.DAT"), "old\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.TXT", "BIG.DAT", "OLD.DAT", "SUB"}));
}

// Through the real drive layer: whatever leads out of the drive is refused,
// and nothing outside it changes, with the drive mapped as D: or as C: itself.
TEST(CopyConfinementTest, ADestinationLeadingOutOfTheDriveIsRefused) {
  struct Case {
    const char* dest;
    const char* message;
  };
  const Case cases[] = {
      {"OUT.TXT", "Access denied\n"},      // the destination is a link out
      {"DIR", "Access denied\n"},          // the directory's A.TXT is one
      {"DIR\\A.TXT", "Access denied\n"},
      {"AWAY\\NEW.TXT", "Access denied\n"},  // a directory that is a link out
      {"AWAY", "Access denied\n"},
  };
  // With D: the drive C: is mapped to the whole host, so the victim can be reached through C: and
  // yet lies outside D:, and must still be refused.
  for (char letter : {'C', 'D'}) {
    for (const Case& c : cases) {
      // New directories for each case, so a link replaced or a file left by one cannot change the
      // outcome of the next.
      TempDir disk, outside;
      outside.write("victim", "keep");
      disk.write("A.TXT", "a");
      disk.mkdir("DIR");
      ASSERT_EQ(symlink((outside.path() + "/victim").c_str(), (disk.path() + "/OUT.TXT").c_str()), 0);
      ASSERT_EQ(symlink((outside.path() + "/victim").c_str(), (disk.path() + "/DIR/A.TXT").c_str()), 0);
      ASSERT_EQ(symlink(outside.path().c_str(), (disk.path() + "/AWAY").c_str()), 0);
      host::dosfs::Drives::Config config;
      // When letter is C both entries say the same, so it does not matter which of them is kept.
      config.roots = {{'C', letter == 'C' ? disk.path() : "/"}, {letter, disk.path()}};
      // Being the mapped directory, this lets the bare A.TXT in the command find the source under
      // either letter.
      config.cwd = disk.path();
      host::dosfs::Drives drives(config);
      Capture s;
      copy_command(drives, drives, std::string("A.TXT ") + c.dest, s);
      // Checks the whole text, so the refusal must be the only message, followed by the count of
      // 0.
      EXPECT_EQ(s.out, c.message + kNone) << letter << ": " << c.dest;
      EXPECT_EQ(outside.read("victim"), "keep") << letter << ": " << c.dest;
      DIR* d = opendir(outside.path().c_str());
      int count = 0;
      while (dirent* e = readdir(d)) count += e->d_name[0] != '.';
      closedir(d);
      // Only victim may be there. A copy that went through the AWAY link would add NEW.TXT or
      // A.TXT and make it 2.
      EXPECT_EQ(count, 1) << letter << ": " << c.dest;
    }
  }
}

}  // namespace
}  // namespace host::interpreter
