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

#include "host/common/os_calls.h"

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
                             bool foreground, int tty, int own_tty, int output_fd, int report_fd) {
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
  if (output_fd >= 0 && (dup2(output_fd, STDOUT_FILENO) < 0 || dup2(output_fd, STDERR_FILENO) < 0)) {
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

}  // namespace

ChildResult run_child(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                      InterpreterSession& session, const ChildSetup& setup) {
  ChildResult result;
  ChildTerminal* const terminal = setup.terminal;
  // The base environment, then the set-up's settings, each replacing one of the same name.
  std::vector<std::string> settings = setup.env;
  if (terminal && terminal->terminal_type()) settings.push_back(std::string("TERM=") + terminal->terminal_type());
  std::vector<char*> envp;
  auto overridden = [&](const char* entry) {
    const char* eq = strchr(entry, '=');
    const size_t len = eq ? size_t(eq - entry) + 1 : strlen(entry);
    for (const std::string& e : settings)
      if (e.compare(0, len, entry, len) == 0) return true;
    return false;
  };
  if (setup.environment) {
    for (const std::string& e : *setup.environment)
      if (!overridden(e.c_str())) envp.push_back(const_cast<char*>(e.c_str()));
  } else {
    for (char** e = environ; *e; ++e)
      if (!overridden(*e)) envp.push_back(*e);
  }
  for (const std::string& e : settings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return result;
  int output_fd = -1;
  if (!setup.output.empty()) {
    output_fd = ::open(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output_fd < 0) {
      close(report[0]);
      close(report[1]);
      return result;
    }
  }

  SignalGuard guard;
  const int tty = STDIN_FILENO;
  session.hand_over_terminal();
  const int own_tty = terminal ? terminal->child_fd() : -1;
  const bool foreground = own_tty < 0 && isatty(tty) && tcgetpgrp(tty) == getpgrp();
  const pid_t pid = fork();
  if (pid == 0)
    exec_child(path.c_str(), argv.data(), envp.data(), dir.c_str(), foreground, tty, own_tty, output_fd, report[1]);
  close(report[1]);
  if (output_fd >= 0) close(output_fd);
  if (pid > 0) {
    if (own_tty < 0) setpgid(pid, pid);  // both sides set it: no race with the child's exec
    if (foreground) tcsetpgrp(tty, pid);
    int child_errno = 0;
    ssize_t n;
    while ((n = read(report[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
    }
    if (own_tty >= 0 && n == 0) {
      int ended = common::os::process_end_descriptor(pid);
      if (ended >= 0) {
        terminal->serve(ended);
        close(ended);
      }
    }
    int status = 0;
    for (;;) {
      pid_t r = waitpid(pid, &status, WUNTRACED);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) break;
      if (WIFSTOPPED(status)) {
        // We have no jobs to resume later: a stopped program goes on at once.
        if (foreground) tcsetpgrp(tty, pid);
        kill(-pid, SIGCONT);
        continue;
      }
      break;
    }
    result.started = n == 0;
    if (WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result.signal = WTERMSIG(status);
      result.status = 128 + result.signal;
    }
    if (foreground) tcsetpgrp(tty, getpgrp());
  }
  close(report[0]);
  session.take_back_terminal();
  return result;
}

}  // namespace host::interpreter
