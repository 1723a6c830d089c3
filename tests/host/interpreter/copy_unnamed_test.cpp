// A new file of a run is written unnamed and named only when whole: until
// then the directory shows nothing of it, even to a SIGKILL, and a file
// another program puts under its name meanwhile is replaced only as any file
// is (or refused as any file is).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/interpreter/copy_run.h"
#include "host/interpreter/host_copy.h"
#include "support/temp_dir.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// Whether process pid holds a file open that no directory names.
bool holds_unnamed_file(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
    const std::string to = std::filesystem::read_symlink(e.path(), ec).string();
    if (to.ends_with("(deleted)")) return true;
  }
  return false;
}

void write_file(const std::string& path, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "other", 5), 5);
  close(fd);
}

// A copy whose source is a FIFO, so that it waits midway for the test.
struct HeldCopy {
  explicit HeldCopy(const std::string& fifo_dir) : fifo(fifo_dir + "/SLOW") {
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  }
  WriteTarget target_in(const std::string& dir) {
    WriteTarget t;
    t.dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    t.name = "COPY.DAT";
    return t;
  }
  CopyFailure copy_into(const std::string& dir) {
    CopyRun run;
    const int in = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    const CopyFailure f = copy_host_file(in, target_in(dir), &run);
    close(in);
    return f;
  }
  std::string fifo;
};

TEST(CopyUnnamed, NothingIsNamedUntilWholeAndASigkillLeavesNothing) {
  TempDir src, dst;
  HeldCopy held(src.path());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(held.copy_into(dst.path()) == CopyFailure::None ? 0 : 1);
  const int w = open(held.fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(w, 0);
  ASSERT_EQ(write(w, "part", 4), 4);
  bool midway = false;
  for (int i = 0; i < 1000 && !(midway = holds_unnamed_file(child)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!midway) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    GTEST_SKIP() << "this file system makes no unnamed files";
  }
  EXPECT_TRUE(names_in(dst.path()).empty()) << testing::PrintToString(names_in(dst.path()));
  kill(child, SIGKILL);
  close(w);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(names_in(dst.path()).empty()) << testing::PrintToString(names_in(dst.path()));
}

TEST(CopyUnnamed, AFilePutThereMeanwhileIsReplacedOrRefusedAsAnyFile) {
  struct Case {
    const char* what;
    void (*put)(const std::string& path);
    CopyFailure result;
    bool replaced;
  } cases[] = {
      {"a file", [](const std::string& p) { write_file(p, 0644); }, CopyFailure::None, true},
      {"a read-only file", [](const std::string& p) { write_file(p, 0444); }, CopyFailure::AccessDenied, false},
      {"a directory", [](const std::string& p) { EXPECT_EQ(::mkdir(p.c_str(), 0755), 0); }, CopyFailure::NotAFile,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir src, dst;
    HeldCopy held(src.path());
    CopyFailure result = CopyFailure::CreationError;
    std::thread copier([&] { result = held.copy_into(dst.path()); });
    const int w = open(held.fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(w, 0);
    ASSERT_EQ(write(w, "mine", 4), 4);
    // Put there once the copy, its target looked at, is writing.
    for (int i = 0; i < 1000 && !holds_unnamed_file(getpid()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.put(dst.path() + "/COPY.DAT");
    close(w);
    copier.join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(names_in(dst.path()), std::vector<std::string>{"COPY.DAT"});  // no temporary left
    struct stat st {};
    ASSERT_EQ(lstat((dst.path() + "/COPY.DAT").c_str(), &st), 0);
    if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(dst.read("COPY.DAT"), c.replaced ? "mine" : "other");
    }
  }
}

}  // namespace
}  // namespace host::interpreter
