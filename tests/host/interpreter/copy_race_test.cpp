// COPY racing another program that swaps the source for a link out of the
// drive, or for a FIFO: nothing from outside is read, and nothing blocks.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/dosfs/drives.h"
#include "host/interpreter/copy_command.h"
#include "support/entry_swapper.h"
#include "support/machine.h"
#include "recording_session.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

constexpr int kTries = 400;

struct RaceDrive {
  RaceDrive() : drive(top.mkdir("drive")), file(top.write("drive/FILE.TXT", "inside\n")) {
    dosfs::Drives::Config c;
    c.roots['C'] = drive;
    c.cwd = drive;
    drives = std::make_unique<dosfs::Drives>(c);
  }
  int copy(const char* args) {
    RecordingSession session;
    return copy_command(*drives, *drives, args, session);
  }
  TempDir top;
  std::string drive, file;
  std::unique_ptr<dosfs::Drives> drives;
};

TEST(CopyRace, ALinkSwappedInNeverBringsTheOutsideFileIn) {
  RaceDrive d;
  const std::string secret = d.top.write("outside/secret.txt", "secret\n");
  ASSERT_EQ(symlink(secret.c_str(), (d.drive + "/BAIT").c_str()), 0);
  kob::test::EntrySwapper swapper(d.file, d.drive + "/BAIT");
  int copied = 0;
  for (int i = 0; i < kTries; ++i) {
    if (d.copy("FILE.TXT COPY.TXT") == 0) ++copied;
    ASSERT_NE(d.top.read("drive/COPY.TXT"), "secret\n") << "try " << i;
  }
  EXPECT_GT(copied, 0) << "the race was never run to the end";
}

TEST(CopyRace, AFifoSwappedInDoesNotHoldTheCopy) {
  // In a child, so that a copy held for good fails the test instead of hanging it.
  RaceDrive d;
  const std::string fifo = d.drive + "/PIPE";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kob::test::EntrySwapper swapper(d.file, fifo);
    for (int i = 0; i < kTries; ++i) d.copy("FILE.TXT COPY.TXT");
    _exit(0);
  }
  int status = -1;
  for (int waited = 0; waited < 300 && waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "a copy waited on the FIFO";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace host::interpreter
