// A copy ended by a signal leaves no hidden temporary behind, in a process
// with no terminal (and so no handler of its own).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/interpreter/host_copy.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.' && e->d_name[2])) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

bool temporary_in(const std::string& dir) {
  for (const std::string& n : names_in(dir))
    if (n.starts_with(".kob-copy-")) return true;
  return false;
}

TEST(HostCopySignals, AnEndingSignalMidCopyRemovesTheTemporary) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    kob::test::TempDir src, dst;
    std::string fifo = src.path() + "/SLOW.DAT";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // As a program started from a shell gets them, whatever the test runner did.
      for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) signal(s, SIG_DFL);
      WriteTarget target;
      target.dir_fd = open(dst.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      target.name = "COPY.DAT";
      const int in = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      copy_host_file(in, target);
      _exit(0);
    }
    // Feed the copy until its temporary is there, then end it mid-way.
    int w = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    std::string chunk(4096, 'x');
    for (int i = 0; i < 500 && !temporary_in(dst.path()); ++i) {
      ASSERT_EQ(write(w, chunk.data(), chunk.size()), ssize_t(chunk.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(temporary_in(dst.path()));
    kill(pid, sig);
    close(w);  // a copy the signal did not end finishes
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(names_in(dst.path()).empty()) << testing::PrintToString(names_in(dst.path()));
  }
}

}  // namespace
}  // namespace host::interpreter
