// The binding on a real pseudo-terminal: what it sets, and that every way
// out gives the terminal back.
#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "event_text.h"
#include "host/common/temporary_files.h"
#include "vt_screen.h"

namespace host::terminal {
namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  // What the program wrote so far.
  std::string output() {
    std::string s;
    char b[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) break;
      ssize_t n = read(master, b, sizeof b);
      if (n <= 0) break;
      s.append(b, size_t(n));
    }
    return s;
  }
  void type(std::string_view s) { ASSERT_EQ(write(master, s.data(), s.size()), ssize_t(s.size())); }
  bool canonical() {
    termios t;
    tcgetattr(slave, &t);
    return t.c_lflag & ICANON;
  }
};

std::string poll_events(Terminal& t, int timeout_ms = 200) {
  std::vector<InputEvent> out;
  t.poll(timeout_ms, out);
  return test::describe(out);
}

// Offsets of each piece in s, in order, or -1 where one is missing.
std::vector<long> order_of(const std::string& s, std::initializer_list<const char*> pieces) {
  std::vector<long> at;
  for (const char* p : pieces) {
    size_t i = s.find(p);
    at.push_back(i == std::string::npos ? -1 : long(i));
  }
  return at;
}

bool increasing(const std::vector<long>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] < 0 || (i && v[i] <= v[i - 1])) return false;
  return true;
}

// kitty's answer to "CSI ? u": the flags in force when it reads the query,
// from the pushes and pops before it, one stack per screen.
std::string kitty_flags_reply(const std::string& written) {
  std::vector<int> stack[2];
  int alt = 0;
  for (size_t i = 0; i + 2 < written.size(); ++i) {
    if (written.compare(i, 2, "\x1b[") != 0) continue;
    std::string_view rest = std::string_view(written).substr(i + 2);
    if (rest.starts_with("?1049h")) alt = 1;
    else if (rest.starts_with("?1049l")) alt = 0;
    else if (rest.starts_with(">") && rest.find('u') != std::string_view::npos)
      stack[alt].push_back(atoi(std::string(rest.substr(1)).c_str()));
    else if (rest.starts_with("<u") && !stack[alt].empty()) stack[alt].pop_back();
    else if (rest.starts_with("?u"))
      return "\x1b[?" + std::to_string(stack[alt].empty() ? 0 : stack[alt].back()) + "u";
  }
  return "";
}

// The terminal's settings are left empty: a plain xterm's capabilities.
class TerminalPty : public testing::Test {};

TEST_F(TerminalPty, TakesTheTerminalOnlyWhenUsedAndGivesItBack) {
  Pty pty;
  {
    Terminal t(pty.slave, pty.slave);
    EXPECT_EQ(pty.output(), "") << "constructing writes nothing";
    EXPECT_TRUE(pty.canonical());
    poll_events(t, 0);
    std::string taken = pty.output();
    EXPECT_FALSE(pty.canonical());
    EXPECT_TRUE(increasing(order_of(taken, {"\x1b[?1004h", "\x1b[?1036h\x1b[?1039h", "\x1b[?1049h", "\x1b[>31u"})))
        << testing::PrintToString(taken);
    EXPECT_EQ(taken.find("\x1b[?1003h"), std::string::npos) << "no mouse reports until the mouse is on";
    // Answered as kitty does: the query must come after the push to see it.
    std::string flags = kitty_flags_reply(taken);
    EXPECT_EQ(flags, "\x1b[?31u");
    pty.type(flags + "\x1b[?2026;2$y\x1b[?62;22c");
    EXPECT_EQ(poll_events(t), "");
    EXPECT_TRUE(t.capabilities().kitty_keyboard);
    // Bare modifiers then come from the protocol, not from stand-in chords.
    pty.type("\x1b[57447;2u\x1b[57447;1:3u\x1bl");
    EXPECT_EQ(poll_events(t), "s+01");
    EXPECT_EQ(poll_events(t, 0), "s-01");
    EXPECT_EQ(poll_events(t, 0), "k0026");
    EXPECT_TRUE(t.capabilities().sync_output);
  }
  std::string back = pty.output();
  EXPECT_TRUE(increasing(order_of(back, {"\x1b[<u", "\x1b[?25h", "\x1b[?1049l", "\x1b[?1039l\x1b[?1036l", "\x1b[?1004l"})))
      << testing::PrintToString(back);
  EXPECT_TRUE(pty.canonical());
}

// A program that only prints to its caller never needs a terminal; one that
// draws is told there is none, and nothing is written to what is there.
TEST_F(TerminalPty, WithoutATerminalNothingIsTakenUntilUsedAndThenItSaysSo) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  Pty pty;
  struct Ends {
    int in, out;
  };
  for (Ends ends : {Ends{pty.slave, pipe_fds[1]}, Ends{pipe_fds[0], pty.slave}}) {
    {
      Terminal t(ends.in, ends.out);
      std::vector<uint8_t> cells(80 * 25 * 2, 0);
      Frame f;
      f.cells = cells.data();
      EXPECT_THROW(t.present(f), NoTerminal);
      std::vector<InputEvent> out;
      EXPECT_THROW(t.poll(0, out), NoTerminal);
    }
    char b[16];
    EXPECT_LT(read(pipe_fds[0], b, sizeof b), 1);
    EXPECT_EQ(pty.output(), "");
    EXPECT_TRUE(pty.canonical());
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(TerminalPty, WithoutTheProtocolTheFlagsArePoppedAgain) {
  Pty pty;
  Terminal t(pty.slave, pty.slave);
  poll_events(t, 0);
  pty.output();
  pty.type("\x1b[?1;2c");
  poll_events(t);
  EXPECT_FALSE(t.capabilities().kitty_keyboard);
  EXPECT_NE(pty.output().find("\x1b[<u"), std::string::npos);
  // Stand-in chords work here, one change of the shift state per poll.
  pty.type("\x1b[1;5C");
  EXPECT_EQ(poll_events(t), "s+01");
  EXPECT_EQ(poll_events(t, 0), "s-01");
}

TEST_F(TerminalPty, KeysAndOneShiftChangePerPoll) {
  Pty pty;
  Terminal t(pty.slave, pty.slave);
  poll_events(t, 0);
  pty.type("\x1b[?31u\x1b[?62c");
  poll_events(t);
  pty.type("a\x1b[57441;2u\x1b[57441;1:3u\r");
  EXPECT_EQ(poll_events(t), "k611E s+02");
  EXPECT_EQ(poll_events(t, 0), "s-02");
  EXPECT_EQ(poll_events(t, 0), "k0D1C");
  pty.type("\x1b[27u");
  EXPECT_EQ(poll_events(t), "k1B01");
}

TEST_F(TerminalPty, LoneEscWithoutTheProtocol) {
  Pty pty;
  Terminal t(pty.slave, pty.slave);
  poll_events(t, 0);
  pty.type("\x1b[?1;2c");
  poll_events(t);
  pty.type("\x1b");
  EXPECT_EQ(poll_events(t, 1000), "k1B01");
  pty.type("\x03");
  EXPECT_EQ(poll_events(t, 1000), "k032E") << "Ctrl-C is a key, not a signal";
}

TEST_F(TerminalPty, TheRestOfASequenceThatCameWhileTheProgramWasBusyCompletesIt) {
  Pty pty;
  Terminal t(pty.slave, pty.slave);
  poll_events(t, 0);
  pty.type("\x1b[?1;2c");
  poll_events(t);
  pty.type("\x1b");
  int queued = 0;  // the Esc on the terminal's side before the poll that reads it
  while (ioctl(pty.slave, FIONREAD, &queued) == 0 && queued == 0) usleep(1000);
  EXPECT_EQ(poll_events(t, 0), "");
  usleep(100 * 1000);  // longer than the Esc wait, and no poll meanwhile
  pty.type("[B");
  EXPECT_EQ(poll_events(t), "k0050") << "Down, not Esc and two characters";
}

TEST_F(TerminalPty, SuspendShowsTheRowsDownToTheCursorOnTheMainScreen) {
  Pty pty;
  Terminal t(pty.slave, pty.slave);
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  const char* line = "C:\\>dir";
  for (int i = 0; line[i]; ++i) cells[size_t(2 * (80 * 2 + i))] = uint8_t(line[i]);
  cells[size_t(2 * (80 * 10))] = 'Z';  // below the cursor: not shown
  Frame f;
  f.cells = cells.data();
  f.cursor_hidden = false;
  f.cursor_row = 2;
  f.cursor_col = 7;
  t.present(f);
  pty.output();
  t.suspend();
  EXPECT_TRUE(pty.canonical());
  std::string handed = pty.output();
  size_t left = handed.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  std::string main_screen = handed.substr(left);
  EXPECT_NE(main_screen.find("C:\\>dir"), std::string::npos);
  EXPECT_EQ(main_screen.find('Z'), std::string::npos);
  test::VtScreen vt(80, 25);
  vt.write(main_screen);
  EXPECT_EQ(vt.cursor_row(), 2) << testing::PrintToString(main_screen);
  EXPECT_EQ(vt.cursor_col(), 7);
  EXPECT_TRUE(vt.cursor_visible());

  t.resume();
  EXPECT_FALSE(pty.canonical());
  std::string resumed = pty.output();
  EXPECT_EQ(resumed.find("\x1b[?1049h"), std::string::npos) << "stays on the main screen until drawn";
  t.present(f);
  std::string drawn = pty.output();
  EXPECT_NE(drawn.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(drawn.find("C:\\>dir"), std::string::npos) << "everything is drawn again";
}

// The terminal reports the mouse while the driver shows its cursor, and
// stops again, whatever else was set after it; its cells are the screen's.
TEST_F(TerminalPty, ReportsTheMouseOnlyWhileTheProgramsMouseIsOn) {
  Pty pty;
  winsize ws{};
  ws.ws_col = 120;
  ws.ws_row = 40;
  ioctl(pty.slave, TIOCSWINSZ, &ws);
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  Frame f;
  f.cells = cells.data();
  {
    Terminal t(pty.slave, pty.slave);
    t.present(f);
    EXPECT_EQ(pty.output().find("\x1b[?1003h"), std::string::npos);
    f.mouse_col = 3;
    f.mouse_row = 4;
    t.present(f);
    EXPECT_NE(pty.output().find("\x1b[?1003h\x1b[?1006h"), std::string::npos);
    // The screen sits centred at (20, 7) of this terminal.
    pty.type("\x1b[<0;24;12M");
    EXPECT_EQ(poll_events(t), "m3,4:0+");
    f.mouse_col = f.mouse_row = -1;
    t.present(f);
    std::string off = pty.output();
    EXPECT_NE(off.find("\x1b[?1003l"), std::string::npos);
    EXPECT_EQ(off.find("\x1b[?1049l"), std::string::npos) << "nothing else is undone with it";
    f.mouse_col = 0;
    t.present(f);
    pty.output();
  }
  EXPECT_NE(pty.output().find("\x1b[?1003l"), std::string::npos) << "switched off at the end";
}

// The user's title is kept on the terminal's stack while ours shows, and
// comes back on the way out and before a child program.
TEST_F(TerminalPty, TitleIsPushedSetAndPopped) {
  Pty pty;
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  Frame f;
  f.cells = cells.data();
  {
    Terminal t(pty.slave, pty.slave);
    t.set_title("/home/u/Report for March.doc");
    EXPECT_EQ(pty.output(), "") << "nothing before the screen is taken";
    t.present(f);
    std::string shown = pty.output();
    EXPECT_TRUE(increasing(order_of(shown, {"\x1b[?1049h", "\x1b[22;0t", "\x1b]2;/home/u/Report for March.doc\x1b\\"})))
        << testing::PrintToString(shown);
    t.set_title("/home/u/Report for April.doc");
    EXPECT_EQ(pty.output(), "") << "a new title waits for the frame it goes with";
    t.present(f);
    EXPECT_EQ(pty.output().rfind("\x1b]2;/home/u/Report for April.doc\x1b\\", 0), 0u) << "in the frame's write, first";
    t.suspend();
    EXPECT_NE(pty.output().find("\x1b[23;0t"), std::string::npos);
    t.resume();
    t.present(f);
    shown = pty.output();
    EXPECT_TRUE(increasing(order_of(shown, {"\x1b[22;0t", "\x1b]2;/home/u/Report for April.doc"})));
  }
  std::string back = pty.output();
  EXPECT_TRUE(increasing(order_of(back, {"\x1b[23;0t", "\x1b[?1049l"}))) << testing::PrintToString(back);
}

// What the program writes until piece shows, or two seconds pass.
std::string output_until(Pty& pty, const char* piece) {
  std::string s;
  for (int i = 0; i < 40 && s.find(piece) == std::string::npos; ++i) s += pty.output();
  return s;
}

// Stopped, the shell has its terminal back; continued, the program takes it
// again and draws the whole screen.
TEST_F(TerminalPty, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setpgid(0, 0);  // a group with a parent outside: SIGTSTP stops it
    Terminal t(pty.slave, pty.slave);
    std::vector<uint8_t> cells(80 * 25 * 2, 0);
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = 'a' + (i / 2) % 26, cells[i + 1] = 0x07;
    Frame f;
    f.cells = cells.data();
    t.present(f);
    for (int i = 0; i < 100; ++i) {
      std::vector<InputEvent> out;
      t.poll(100, out);
      for (const InputEvent& e : out)
        if (e.kind == InputEvent::Kind::Key && e.ch == 'q') _exit(0);
    }
    _exit(1);
  }
  std::string first = output_until(pty, "uvwxyz");
  ASSERT_NE(first.find("\x1b[?1049h"), std::string::npos);

  kill(pid, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  std::string stopped = pty.output();
  EXPECT_TRUE(increasing(order_of(stopped, {"\x1b[?25h", "\x1b[?1049l", "\x1b[?1004l"})))
      << testing::PrintToString(stopped);
  EXPECT_TRUE(pty.canonical());

  kill(pid, SIGCONT);
  std::string again = output_until(pty, "uvwxyz");
  EXPECT_TRUE(increasing(order_of(again, {"\x1b[?1004h", "\x1b[?1049h", "abcdefghijklmnopqrstuvwxyz"})))
      << testing::PrintToString(again);
  EXPECT_FALSE(pty.canonical());

  pty.type("q");
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Each ending signal removes the file being written, gives the terminal back
// and ends the process by that signal.
TEST_F(TerminalPty, SignalsRestoreTheTerminalAndEndTheProcessAsTheyWould) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
    Pty pty;
    char temporary[] = "/tmp/kob-signal-XXXXXX";
    close(mkstemp(temporary));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Terminal t(pty.slave, pty.slave);
      std::vector<InputEvent> out;
      t.poll(0, out);
      common::temporary_files::hold(temporary);
      raise(sig);
      _exit(99);
    }
    int status = 0;
    std::string written;
    for (;;) {
      written += pty.output();
      if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    written += pty.output();
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    size_t taken = written.find("\x1b[?1049h");
    ASSERT_NE(taken, std::string::npos) << sig;
    std::string back = written.substr(taken);
    EXPECT_TRUE(increasing(order_of(back, {"\x1b[<u", "\x1b[?25h", "\x1b[?1049l", "\x1b[?1036l"}))) << sig;
    EXPECT_TRUE(pty.canonical()) << sig;
    EXPECT_NE(access(temporary, F_OK), 0) << sig;
    unlink(temporary);
  }
}

}  // namespace
}  // namespace host::terminal
