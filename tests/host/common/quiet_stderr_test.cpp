/*
 * Checks that QuietStderr silences standard error on a terminal and leaves a pipe alone. StderrOn
 * swaps descriptor 2 for one end of a pseudo-terminal or pipe, say writes to it, and drain reads
 * the other end once the guards are gone.
 */
#include "host/common/quiet_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace host::common {
namespace {

// Standard error pointed at a descriptor for the life of the fixture.
class StderrOn {
 public:
  // saved_ is initialised before the body runs, so it refers to the original standard error that
  // dup2 then replaces.
  explicit StderrOn(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
  ~StderrOn() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

void say(const char* text) { ASSERT_EQ(write(STDERR_FILENO, text, strlen(text)), ssize_t(strlen(text))); }

std::string drain(int fd) {
  std::string out;
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  // 100 ms without data ends the loop too, so a silent terminal cannot hang the test.
  while (poll(&p, 1, 100) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

TEST(QuietStderrTest, ATerminalHearsNothingWhileItLivesAndAllAfter) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  tcgetattr(slave, &t);
  // Raw mode stops the terminal turning "\n" into "\r\n", which would break the exact comparison
  // below.
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  {
    StderrOn on(slave);
    {
      QuietStderr quiet;
      say("library noise\n");
    }
    say("our message\n");
  }
  EXPECT_EQ(drain(master), "our message\n");
  close(slave);
  close(master);
}

TEST(QuietStderrTest, AFileOrPipeKeepsEverything) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    StderrOn on(p[1]);
    QuietStderr quiet;
    say("kept in the log\n");
  }
  close(p[1]);
  EXPECT_EQ(drain(p[0]), "kept in the log\n");
  close(p[0]);
}

}  // namespace
}  // namespace host::common
