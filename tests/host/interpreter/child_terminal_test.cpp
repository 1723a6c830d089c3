// A child on a display's own terminal: its controlling terminal and standard
// streams are that terminal, and the display serves it until it ends.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "host/api/child_terminal.h"
#include "host/interpreter/command_interpreter.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using Session = RecordingSession;

// A pseudo-terminal whose output is collected while the child runs.
class PtyTerminal : public ChildTerminal {
 public:
  PtyTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    name_ = ptsname(master_);
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PtyTerminal() override {
    close(slave_);
    close(master_);
  }
  int child_fd() override { return slave_; }
  void serve(int ended_fd) override {
    ++served;
    for (;;) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {ended_fd, POLLIN, 0}};
      ::poll(fds, 2, 5000);
      if (fds[0].revents & POLLIN) {
        char b[256];
        ssize_t n = read(master_, b, sizeof b);
        if (n > 0) output.append(b, size_t(n));
        continue;
      }
      if (fds[1].revents) return;
    }
  }
  void show(std::string_view text) override { output += text; }
  std::string name_, output;
  int served = 0;

 private:
  int master_ = -1, slave_ = -1;
};

TEST(ChildTerminalTest, TheChildRunsOnTheDisplaysTerminalInASessionOfItsOwn) {
  kob::test::TestMachine m;
  std::string path = m.disk.write("SHOW.EXE",
                                  "#!/bin/sh\n"
                                  "tty\n"
                                  "[ \"$(ps -o sid= -p $$ | tr -d ' ')\" = $$ ] && echo own-session\n"
                                  "echo to-stderr >&2\n"
                                  "exit 4\n");
  chmod(path.c_str(), 0755);
  CommandInterpreter interpreter(*m.drives, *m.drives);
  PtyTerminal pty;
  interpreter.set_child_terminal(&pty);
  Session session;
  EXPECT_EQ(interpreter.run("show.exe", session), 4);
  EXPECT_EQ(pty.served, 1);
  EXPECT_EQ(session.handed, 1);
  EXPECT_EQ(session.taken, 1);
  EXPECT_EQ(pty.output, pty.name_ + "\r\nown-session\r\nto-stderr\r\n");
  EXPECT_EQ(session.printed, "");
}

// A display that reaps the child itself once it has ended, as a stray
// handler of SIGCHLD might.
class ReapingTerminal final : public PtyTerminal {
 public:
  void serve(int ended_fd) override {
    PtyTerminal::serve(ended_fd);
    siginfo_t info{};
    reaped = waitid(P_PIDFD, id_t(ended_fd), &info, WEXITED) == 0;
  }
  bool reaped = false;
};

// A child whose end went unseen did not succeed as far as anyone knows.
TEST(ChildTerminalTest, AChildReapedElsewhereIsNoSuccess) {
  kob::test::TestMachine m;
  std::string path = m.disk.write("FINE.EXE", "#!/bin/sh\nexit 0\n");
  chmod(path.c_str(), 0755);
  CommandInterpreter interpreter(*m.drives, *m.drives);
  ReapingTerminal pty;
  interpreter.set_child_terminal(&pty);
  Session session;
  EXPECT_EQ(interpreter.run("fine.exe", session), -1);
  EXPECT_TRUE(pty.reaped);
  EXPECT_EQ(session.taken, 1) << "the terminal comes back all the same";
}

// A batch file's lines after a program go on the display's terminal, below
// what the program wrote there.
TEST(ChildTerminalTest, ABatchGoesOnBelowItsProgramOnTheDisplaysTerminal) {
  kob::test::TestMachine m;
  std::string path = m.disk.write("PROG.EXE", "#!/bin/sh\necho from-prog\n");
  chmod(path.c_str(), 0755);
  m.disk.write("RUN.BAT", "ECHO before\r\nPROG.EXE\r\nECHO after\r\n");
  CommandInterpreter interpreter(*m.drives, *m.drives);
  PtyTerminal pty;
  interpreter.set_child_terminal(&pty);
  Session session;
  EXPECT_EQ(interpreter.run("RUN.BAT", session), 0);
  EXPECT_EQ(session.printed, "before\n");
  EXPECT_EQ(pty.output, "from-prog\r\nafter\n");
  EXPECT_EQ(session.handed, 1);
  EXPECT_EQ(session.taken, 1);
}

}  // namespace
}  // namespace host::interpreter
