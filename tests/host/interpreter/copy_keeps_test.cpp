// What the copy keeps of its source, as cp keeps it: permissions less the
// umask, holes, and a temporary that no one else may read meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/dosfs/drives.h"
#include "host/interpreter/copy_command.h"
#include "host/interpreter/host_copy.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

// Maps drive C: onto a temporary directory through the real Drives and makes it the current
// directory, so bare names in a COPY line and paths under disk.path() mean the same files.
class CopyKeeps : public ::testing::Test {
 protected:
  void SetUp() override {
    dosfs::Drives::Config c;
    c.roots['C'] = disk.path();
    c.cwd = disk.path();
    drives = std::make_unique<dosfs::Drives>(c);
  }
  std::string copy(const std::string& args) {
    RecordingSession session;
    copy_command(*drives, *drives, args, session);
    return session.printed;
  }
  struct stat stat_of(const std::string& rel) {
    struct stat st {};
    stat((disk.path() + "/" + rel).c_str(), &st);
    return st;
  }
  // Keeps the permission, set-id and sticky bits and drops the file type, so the result compares
  // directly with an octal mode.
  mode_t mode(const std::string& rel) { return stat_of(rel).st_mode & 07777; }
  TempDir disk;
  std::unique_ptr<dosfs::Drives> drives;
};

const std::string kCopied = "        1 file(s) copied\n";

TEST_F(CopyKeeps, ANewCopyTakesTheSourcesPermissionsLessTheUmask) {
  // The umask belongs to the whole process, so it is saved here and put back after the last case.
  const mode_t saved = umask(022);
  struct Case {
    // The expected mode is source & ~umask: 0666 with 022 gives 0644, and 0755 with 077 gives
    // 0700.
    mode_t source, umask, copy;
  } cases[] = {
      {0600, 022, 0600},  // private stays private
      {0640, 022, 0640},
      {0666, 022, 0644},
      {0755, 077, 0700},
      {0644, 0, 0644},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // The increment comes in the second declarator, after src is built, so both names share a
    // number: S0.TXT and D0.TXT first. Each case needs a new destination, since an existing one
    // keeps its own mode.
    const std::string src = "S" + std::to_string(n) + ".TXT", dst = "D" + std::to_string(n++) + ".TXT";
    disk.write(src, "data\n");
    chmod((disk.path() + "/" + src).c_str(), c.source);
    umask(c.umask);
    EXPECT_EQ(copy(src + " " + dst), kCopied);
    EXPECT_EQ(mode(dst), c.copy);
  }
  umask(saved);
}

TEST_F(CopyKeeps, AReplacedFileKeepsItsOwnPermissions) {
  disk.write("SRC.TXT", "new\n");
  disk.write("OLD.TXT", "old\n");
  chmod((disk.path() + "/SRC.TXT").c_str(), 0600);
  chmod((disk.path() + "/OLD.TXT").c_str(), 0664);
  EXPECT_EQ(copy("SRC.TXT OLD.TXT"), kCopied);
  EXPECT_EQ(mode("OLD.TXT"), 0664u);
  EXPECT_EQ(disk.read("OLD.TXT"), "new\n");
}

TEST_F(CopyKeeps, TheTemporaryIsPrivateUntilWhole) {
  // A FIFO as the source holds the copy midway, its temporary there to see.
  const std::string fifo = disk.path() + "/SLOW";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The copy runs in a child because it blocks on the FIFO, leaving the parent free to look at the
  // directory meanwhile.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteTarget target;
    target.dir_fd = open(disk.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    target.name = "COPY.DAT";
    // Opening a FIFO to read waits for a writer, which is the parent's open below; the two opens
    // release each other.
    const int in = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    // _exit ends the child at once, without the destructors and exit handlers that would clean up
    // the parent's temporary directory.
    _exit(copy_host_file(in, target) == CopyFailure::None ? 0 : 1);
  }
  const int w = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(w, 0);
  // These bytes give the copy something to write, but while w stays open the child sees no end of
  // file and cannot finish.
  ASSERT_EQ(write(w, "part", 4), 4);
  std::string temp;
  // Looks up to 1000 times with 2 ms between, about two seconds, as nothing signals when the
  // temporary appears.
  for (int i = 0; i < 1000 && temp.empty(); ++i) {
    for (const auto& e : std::filesystem::directory_iterator(disk.path()))
      if (e.path().filename().string().starts_with(".kob-copy-")) temp = e.path().string();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(temp.empty());
  struct stat st {};
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  // The FIFO itself was made with 0644, so 0600 here cannot simply be the source's mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Gives the child its end of file. It has to come before waitpid, or parent and child would wait
  // for each other.
  close(w);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(disk.read("COPY.DAT"), "part");
}

TEST_F(CopyKeeps, ASparseFileIsCopiedSparse) {
  // The cast comes before the shift because 6 << 30 does not fit in a 32-bit int.
  constexpr off_t kSize = off_t(6) << 30;  // 6 GiB, nearly all hole
  const std::string src = disk.path() + "/SPARSE.DAT";
  const int fd = open(src.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length without writing data, which leaves a hole on file systems that have them.
  if (ftruncate(fd, kSize) != 0) GTEST_SKIP() << "no file this large here";
  // Data at the start, in the middle and just before the end.
  const off_t at[] = {0, kSize / 2 + 12345, kSize - 3};
  for (off_t a : at) ASSERT_EQ(pwrite(fd, "abc", 3, a), 3);
  close(fd);
  const struct stat s = stat_of("SPARSE.DAT");
  // st_blocks counts units of 512 bytes. Nine bytes of data need only a few blocks, so over 64 MiB
  // means the file system filled the hole itself and the test would prove nothing.
  if (s.st_blocks * 512 > (off_t(64) << 20)) GTEST_SKIP() << "no sparse files here";

  EXPECT_EQ(copy("SPARSE.DAT COPY.DAT"), kCopied);
  const struct stat c = stat_of("COPY.DAT");
  EXPECT_EQ(c.st_size, kSize);
  // Allows 1 MiB more than the source, as block layout may differ a little, yet far less than 6
  // GiB of written zeros.
  EXPECT_LE(c.st_blocks * 512, s.st_blocks * 512 + (off_t(1) << 20)) << "the holes were written out";
  const int in = open((disk.path() + "/COPY.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  for (off_t a : at) {
    // Three bytes are read into four, so the last stays zero and ends the string.
    char buf[4] = {};
    EXPECT_EQ(pread(in, buf, 3, a), 3);
    EXPECT_STREQ(buf, "abc") << "at " << a;
  }
  // Starts as 1 so that the zero must come from the file; kSize / 4 is 1.5 GiB in, far from the
  // three pieces of data.
  char zero = 1;
  EXPECT_EQ(pread(in, &zero, 1, kSize / 4), 1);
  EXPECT_EQ(zero, 0);
  close(in);
}

}  // namespace
}  // namespace host::interpreter
