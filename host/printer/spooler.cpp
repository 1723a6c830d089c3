// Print jobs on the host: appended to a file or device, or piped to a command.
#include "host/printer/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "host/common/helper_spawn.h"
#include "host/common/path_search.h"
#include "host/common/signals_held.h"

extern char** environ;

namespace host::printer {
namespace {

constexpr size_t kBufferSize = 4096;
// A printer that takes nothing for this long has lost its job.
constexpr int kStallMs = 1000;
// How long the end of the program waits for print commands to finish.
constexpr int kExitWaitMs = 1000;

int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

sigset_t only_sigpipe() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGPIPE);
  return s;
}

// A command that stopped reading must not end the program with SIGPIPE:
// the signal is held for this thread and a pending one dropped afterwards,
// without touching the disposition that children inherit.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{};
      while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  const sigset_t pipe_ = only_sigpipe();
  const common::SignalsHeld held_{pipe_};  // put back after the pending one is dropped
  bool was_pending_ = false;
};

}  // namespace

Spooler::Spooler(std::string setting) : setting_(std::move(setting)) {
  // A relative file name means the directory the program was started in,
  // whatever the host's working directory is when a job begins.
  if (!setting_.empty() && setting_[0] != '|' && setting_[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) setting_ = std::string(cwd) + "/" + setting_;
  }
  buffer_.reserve(kBufferSize);
}

Spooler::~Spooler() {
  end_job();
  reap_children(kExitWaitMs);
}

void Spooler::initialize() {
  end_job();
  in_job_ = true;
}

void Spooler::print(uint8_t byte) {
  if (!in_job_) initialize();
  if (!started_) start_job();
  if (fd_ < 0) return;
  buffer_.push_back(char(byte));
  if (buffer_.size() >= kBufferSize) flush();
}

void Spooler::end_job() {
  if (fd_ >= 0) flush();
  close_job();
  in_job_ = false;
  started_ = false;
  reap_children(0);
}

bool Spooler::ready() {
  if (setting_.empty()) return !common::find_on_path("lp", common::PathDirs::AbsoluteOnly).empty();
  if (setting_[0] == '|') return true;  // the user's command answers for itself
  if (access(setting_.c_str(), W_OK) == 0) return true;
  if (errno != ENOENT) return false;
  // A file not there yet is made in its directory.
  const size_t slash = setting_.rfind('/');
  const std::string dir = slash == 0 ? "/" : setting_.substr(0, slash);
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

void Spooler::start_job() {
  started_ = true;
  if (setting_.empty()) {
    // Only an absolute directory of PATH may supply the system's lp.
    std::string lp = common::find_on_path("lp", common::PathDirs::AbsoluteOnly);
    if (lp.empty()) return;  // no printer: the bytes go nowhere
    const char* argv[] = {"lp", nullptr};
    spawn(lp.c_str(), argv);
  } else if (setting_[0] == '|') {
    // The setting is the user's own command line, so a shell runs it.
    const char* argv[] = {"sh", "-c", setting_.c_str() + 1, nullptr};
    spawn("/bin/sh", argv);
  } else {
    // Non-blocking: a FIFO nobody reads fails at once instead of hanging here.
    fd_ = open(setting_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  }
}

bool Spooler::spawn(const char* path, const char* const* argv) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, p[0], STDIN_FILENO);
  // Whatever the command says would land on the program's screen.
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
  common::close_the_rest(fa);
  const common::HelperSpawnAttributes attr;
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path, &fa, attr.get(), const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(p[0]);
  if (rc != 0) {
    close(p[1]);
    return false;
  }
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
  fd_ = p[1];
  child_ = pid;
  return true;
}

void Spooler::flush() {
  SigpipeHeld held;
  size_t done = 0;
  int64_t last_progress = now_ms();
  while (done < buffer_.size()) {
    ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += size_t(n);
      last_progress = now_ms();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int left = int(last_progress + kStallMs - now_ms());
      if (left > 0) {
        pollfd pfd{fd_, POLLOUT, 0};
        int ready = poll(&pfd, 1, left);
        if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
      }
    }
    // A broken pipe, a full disk, a printer that never answers.
    lose_job();
    return;
  }
  buffer_.clear();
}

void Spooler::lose_job() {
  buffer_.clear();
  close_job();
}

void Spooler::close_job() {
  buffer_.clear();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (child_ > 0) finishing_.push_back(child_);
  child_ = -1;
}

void Spooler::reap_children(int wait_ms) {
  int64_t deadline = now_ms() + wait_ms;
  for (;;) {
    for (size_t i = 0; i < finishing_.size();) {
      pid_t r = waitpid(finishing_[i], nullptr, WNOHANG);
      // Gone, or reaped by someone else (ECHILD): either way not ours to wait for.
      if (r == finishing_[i] || (r < 0 && errno != EINTR)) {
        finishing_[i] = finishing_.back();
        finishing_.pop_back();
      } else {
        ++i;
      }
    }
    if (finishing_.empty() || now_ms() >= deadline) return;
    usleep(5000);
  }
}

}  // namespace host::printer
