// The calls only some kernels offer, by what each promises its callers.
#include "host/common/os_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/common/unique_fd.h"
#include "support/machine.h"

namespace host::common::os {
namespace {

TEST(OsCalls, RenameNoReplaceNeverReplaces) {
  kob::test::TempDir dir;
  dir.write("a/old.txt", "old");
  dir.write("a/taken.txt", "taken");
  dir.mkdir("b");
  const UniqueFd a(open_directory_location((dir.path() + "/a").c_str()));
  const UniqueFd b(open_directory_location((dir.path() + "/b").c_str()));
  ASSERT_GE(a.get(), 0);
  ASSERT_GE(b.get(), 0);
  errno = 0;
  EXPECT_EQ(rename_no_replace(a.get(), "old.txt", a.get(), "taken.txt"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("a/taken.txt"), "taken");
  // The refused call left old.txt in place, so the same file can now move, this time between two
  // directories.
  EXPECT_EQ(rename_no_replace(a.get(), "old.txt", b.get(), "new.txt"), 0);
  EXPECT_EQ(dir.read("b/new.txt"), "old");
  EXPECT_FALSE(dir.exists("a/old.txt"));
}

// Below a directory the lookup stays below it: every way out fails, links
// within are followed, and one that cannot be told says so (EXDEV).
TEST(OsCalls, OpeningBeneathNeverLeaves) {
  kob::test::TempDir dir;
  dir.write("root/sub/in.txt", "in");
  dir.write("outside.txt", "out");
  const std::string root = dir.path() + "/root";
  ASSERT_EQ(symlink("sub", (root + "/near").c_str()), 0);
  ASSERT_EQ(symlink("../outside.txt", (root + "/far").c_str()), 0);
  // The target lies inside root, yet an absolute link is refused too, because its lookup starts
  // again at / and so leaves the directory on the way.
  ASSERT_EQ(symlink((root + "/sub/in.txt").c_str(), (root + "/absolute").c_str()), 0);
  const UniqueFd at(open_directory_location(root.c_str()));
  ASSERT_GE(at.get(), 0);
  struct Case {
    const char* rel;
    int err;  // 0: opened
  } cases[] = {
      {"sub/in.txt", 0}, {"near/in.txt", 0}, {".", 0},         {"sub/../sub/in.txt", 0},
      {"../outside.txt", EXDEV}, {"far", EXDEV}, {"absolute", EXDEV}, {"/etc/passwd", EXDEV},
      {"none.txt", ENOENT},
  };
  for (const Case& c : cases) {
    errno = 0;
    const UniqueFd fd(open_beneath(at.get(), c.rel, O_RDONLY | O_CLOEXEC));
    // The first case is a plain path that must open, so a missing call shows up there and skips
    // the test before anything is compared.
    if (!fd.valid() && errno == ENOSYS) GTEST_SKIP() << "this kernel cannot open beneath a directory";
    EXPECT_EQ(fd.valid() ? 0 : errno, c.err) << c.rel;
  }
}

// An unnamed file is in no directory until named, and naming it never
// replaces what is there.
TEST(OsCalls, AnUnnamedFileIsNamedOnlyWhereNothingIs) {
  kob::test::TempDir dir;
  dir.write("taken.txt", "taken");
  const UniqueFd at(open_directory_location(dir.path().c_str()));
  const UniqueFd fd(create_unnamed(at.get(), 0600));
  // These errors mean that the kernel or the file system has no unnamed files. Any other failure
  // reaches the assertion below and fails the test.
  if (!fd.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    GTEST_SKIP() << "no unnamed files here";
  ASSERT_TRUE(fd.valid());
  ASSERT_EQ(write(fd.get(), "new", 3), 3);
  errno = 0;
  // A refused name costs nothing: the descriptor keeps its data and takes new.txt a few lines on.
  EXPECT_EQ(name_unnamed(fd.get(), at.get(), "taken.txt"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("taken.txt"), "taken");
  EXPECT_FALSE(dir.exists("new.txt"));
  EXPECT_EQ(name_unnamed(fd.get(), at.get(), "new.txt"), 0);
  EXPECT_EQ(dir.read("new.txt"), "new");
}

// A locating descriptor needs no right to the file, names it after a rename,
// and can still change its mode.
TEST(OsCalls, ALocationFollowsItsFile) {
  kob::test::TempDir dir;
  const std::string before = dir.write("secret.txt", "x");
  // Mode 0 denies reading to an ordinary user, so opening the file for its contents would fail
  // where locating it must not.
  ASSERT_EQ(chmod(before.c_str(), 0), 0);
  UniqueFd fd(open_location(before.c_str()));
  ASSERT_GE(fd.get(), 0);
  const std::string after = dir.path() + "/moved.txt";
  ASSERT_EQ(rename(before.c_str(), after.c_str()), 0);
  EXPECT_EQ(descriptor_path(fd.get()), after);
  EXPECT_EQ(change_mode(fd.get(), 0640), 0);
  struct stat st;
  ASSERT_EQ(stat(after.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(open_directory_location(after.c_str()), -1);
  EXPECT_EQ(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

TEST(OsCalls, EveryEntryButTheDotsIsGiven) {
  kob::test::TempDir dir;
  dir.write("one");
  dir.write("two");
  dir.mkdir("three");
  UniqueFd fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string seen;
  // The callback is a plain function that captures nothing, so the string travels through the void
  // pointer.
  each_entry_signal_safe(
      fd.get(), [](int, const char* name, void* out) { *static_cast<std::string*>(out) += std::string(name) + ","; },
      &seen);
  // Directory order is not fixed, so total length and names are checked apart. The three names
  // with their commas make 4 + 4 + 6 = 14 characters; the dot entries would add 5 more.
  EXPECT_EQ(seen.size(), std::string("one,two,three,").size());
  for (const char* name : {"one,", "two,", "three,"}) EXPECT_NE(seen.find(name), std::string::npos) << seen;
}

TEST(OsCalls, DescriptorsFromOneUpCloseAtExec) {
  // open gives the lowest free number and the two are opened in order, so low is below high.
  // Neither asks for O_CLOEXEC, so a flag seen later was set by the call under test.
  UniqueFd low(::open("/dev/null", O_RDONLY)), high(::open("/dev/null", O_RDONLY));
  ASSERT_LT(low.get(), high.get());
  close_on_exec_from(high.get());
  EXPECT_EQ(fcntl(low.get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fcntl(high.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

TEST(OsCalls, TheEndOfAChildCanBeWaitedForBesideOtherDescriptors) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    char c;
    // The child blocks until the parent writes its byte, so it is still alive at the first poll.
    // _exit keeps it from running the test program's exit handlers.
    _exit(read(go[0], &c, 1) == 1 ? 0 : 1);
  }
  ::close(go[0]);
  UniqueFd ended(process_end_descriptor(pid));
  ASSERT_GE(ended.get(), 0);
  pollfd p{ended.get(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);  // still running
  ASSERT_EQ(write(go[1], "x", 1), 1);
  // The descriptor turns readable once the child has ended; 5000 ms is just the limit. Polling
  // does not reap the child, so waitpid still has to collect it.
  EXPECT_EQ(poll(&p, 1, 5000), 1);
  ::close(go[1]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(OsCalls, ThisProgramKnowsItsOwnFile) {
  const std::string self = own_executable();
  ASSERT_FALSE(self.empty());
  // Tied to the name of the built test binary: renaming that target breaks this line.
  EXPECT_EQ(self.substr(self.rfind('/') + 1), "test_host_common");
  UniqueFd fd(open_own_executable_for_exec());
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(descriptor_path(fd.get()), self);
  EXPECT_EQ(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);  // handed over across exec
  EXPECT_GT(resident_bytes(), 0u);
}

}  // namespace
}  // namespace host::common::os
