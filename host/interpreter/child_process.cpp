// Children on the terminal, the way a job-control shell runs its jobs.
#include "host/interpreter/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/common/os_calls.h"
#include "host/common/running_child.h"
#include "host/common/unique_fd.h"

extern char** environ;

namespace host::interpreter {
namespace {

// Dispositions the parent changes while a child runs, put back afterwards.
class SignalGuard {
 public:
  SignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction deflt = ignore;
    deflt.sa_handler = SIG_DFL;
    // Ctrl-C and Ctrl-\ are the child's; SIGTTOU would stop us while we hand
    // the terminal's foreground back and forth; SIGCHLD must not be ignored,
    // or the child is reaped before we can wait for it.
    sigaction(SIGINT, &ignore, &old_[0]);
    sigaction(SIGQUIT, &ignore, &old_[1]);
    sigaction(SIGTTOU, &ignore, &old_[2]);
    sigaction(SIGCHLD, &deflt, &old_[3]);
  }
  ~SignalGuard() {
    sigaction(SIGINT, &old_[0], nullptr);
    sigaction(SIGQUIT, &old_[1], nullptr);
    sigaction(SIGTTOU, &old_[2], nullptr);
    sigaction(SIGCHLD, &old_[3], nullptr);
  }

 private:
  struct sigaction old_[4];
};

void write_errno(int fd) {
  int e = errno;
  ssize_t n = ::write(fd, &e, sizeof e);
  (void)n;
}

// Only calls that are safe between fork and exec.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* envp, const char* dir,
                             bool foreground, int tty, int own_tty, int input_fd, int output_fd, int report_fd) {
  if (own_tty >= 0) {
    setsid();
    ioctl(own_tty, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(own_tty, fd);
  } else {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(tty, getpid());
  }
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if ((input_fd >= 0 && dup2(input_fd, STDIN_FILENO) < 0) ||
      (output_fd >= 0 && (dup2(output_fd, STDOUT_FILENO) < 0 || dup2(output_fd, STDERR_FILENO) < 0))) {
    write_errno(report_fd);
    _exit(127);
  }
  // Descriptors of ours (drives, terminal, audio) are not the child's business.
  common::os::close_on_exec_from(3);
  if (dir && *dir && chdir(dir) != 0) {
    write_errno(report_fd);
    _exit(127);
  }
  execve(path, argv, envp);
  write_errno(report_fd);
  _exit(127);
}

// The environment the child gets: the base one, then the set-up's settings,
// each replacing one of the same name. Pointers into setup and environ.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const ChildSetup& setup) : settings_(setup.env) {
    ChildTerminal* const terminal = setup.terminal;
    if (terminal && terminal->terminal_type()) settings_.push_back(std::string("TERM=") + terminal->terminal_type());
    if (setup.environment) {
      for (const std::string& e : *setup.environment)
        if (!overridden(e.c_str())) envp_.push_back(const_cast<char*>(e.c_str()));
    } else {
      for (char** e = environ; *e; ++e)
        if (!overridden(*e)) envp_.push_back(*e);
    }
    for (const std::string& e : settings_) envp_.push_back(const_cast<char*>(e.c_str()));
    envp_.push_back(nullptr);
  }
  char* const* get() const { return envp_.data(); }

 private:
  bool overridden(const char* entry) const {
    const char* eq = strchr(entry, '=');
    const size_t len = eq ? size_t(eq - entry) + 1 : strlen(entry);
    for (const std::string& e : settings_)
      if (e.compare(0, len, entry, len) == 0) return true;
    return false;
  }
  std::vector<std::string> settings_;
  std::vector<char*> envp_;
};

std::vector<char*> argv_of(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Waits for the child's end. A stop from the terminal (Ctrl-Z) stops KOB too,
// as a job-control shell's job: the user's shell gets its prompt, and after
// fg the child gets the terminal again and goes on. Without the terminal's
// foreground, or with no shell above to continue us (the kernel discards a
// SIGTSTP to an orphaned process group), the child goes on at once.
// Its wait status; none when its end cannot be learned (reaped elsewhere).
std::optional<int> wait_for_end(pid_t pid, bool foreground, int tty) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (!WIFSTOPPED(status)) return status;
    if (foreground) {
      tcsetpgrp(tty, getpgrp());
      raise(SIGTSTP);
      tcsetpgrp(tty, pid);
    }
    kill(-pid, SIGCONT);
  }
}

ChildResult result_of(std::optional<int> status, bool started) {
  ChildResult result;
  result.started = started;
  if (!status) {
    result.status = -1;  // never a success we did not see
  } else if (WIFEXITED(*status)) {
    result.status = WEXITSTATUS(*status);
  } else if (WIFSIGNALED(*status)) {
    result.signal = WTERMSIG(*status);
    result.status = 128 + result.signal;
  }
  return result;
}

// Whether the child reached its exec: the report pipe closes without a word.
bool child_started(int report_fd) {
  int child_errno = 0;
  ssize_t n;
  while ((n = read(report_fd, &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
  }
  return n == 0;
}

// The descriptors the child is started with: the pipe that reports a failed
// exec, and its input and output where the set-up names them.
struct ChildStreams {
  common::UniqueFd report_read, report_write, input, output;

  bool open(const ChildSetup& setup) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    report_read.reset(report[0]);
    report_write.reset(report[1]);
    if (!setup.output.empty()) {
      output.reset(::open(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      if (!output.valid()) return false;
    }
    // A child in a window of its own reads no terminal: its input is nothing.
    if (setup.own_window) {
      input.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
      if (!input.valid()) return false;
    }
    return true;
  }
};

// The parent's side, from the fork to the child's end: its process group and
// the terminal's foreground, known to the signal handlers meanwhile; the
// display's own terminal served while it runs there.
ChildResult follow_child(pid_t pid, bool foreground, int tty, ChildTerminal* terminal, int report_fd) {
  const int own_tty = terminal ? terminal->child_fd() : -1;
  if (own_tty < 0) setpgid(pid, pid);  // both sides set it: no race with the child's exec
  if (foreground) tcsetpgrp(tty, pid);
  common::running_child::set(own_tty < 0 ? pid : 0, foreground);
  const bool started = child_started(report_fd);
  if (own_tty >= 0 && started) {
    common::UniqueFd ended(common::os::process_end_descriptor(pid));
    if (ended.valid()) terminal->serve(ended.get());
  }
  ChildResult result = result_of(wait_for_end(pid, foreground, tty), started);
  common::running_child::set(0, false);
  if (foreground) tcsetpgrp(tty, getpgrp());
  return result;
}

}  // namespace

ChildResult run_child(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                      InterpreterSession& session, const ChildSetup& setup) {
  const ChildEnvironment env(setup);
  std::vector<char*> argv = argv_of(path, args);
  ChildTerminal* const terminal = setup.own_window ? nullptr : setup.terminal;
  ChildStreams streams;
  if (!streams.open(setup)) return {};

  SignalGuard guard;
  const int tty = STDIN_FILENO;
  if (!setup.own_window) session.hand_over_terminal();
  const int own_tty = terminal ? terminal->child_fd() : -1;
  const bool foreground = !setup.own_window && own_tty < 0 && isatty(tty) && tcgetpgrp(tty) == getpgrp();
  const pid_t pid = fork();
  if (pid == 0)
    exec_child(path.c_str(), argv.data(), env.get(), dir.c_str(), foreground, tty, own_tty, streams.input.get(),
               streams.output.get(), streams.report_write.get());
  streams.report_write.reset();
  streams.input.reset();
  streams.output.reset();
  ChildResult result;
  if (pid > 0) result = follow_child(pid, foreground, tty, terminal, streams.report_read.get());
  if (!setup.own_window) session.take_back_terminal();
  return result;
}

}  // namespace host::interpreter
