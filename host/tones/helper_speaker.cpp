#include "host/tones/helper_speaker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "host/common/helper_spawn.h"
#include "host/tones/tone_wire.h"

extern char** environ;

namespace host::tones {
namespace {

// The helper's standard input and output are its end of the socket; its
// errors go nowhere, since kob's standard error is the screen.
bool spawn_helper(const std::string& path, int child_end, pid_t& pid) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  posix_spawn_file_actions_adddup2(&files, child_end, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, child_end, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  common::close_the_rest(files);
  const common::HelperSpawnAttributes attr;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  int r = posix_spawn(&pid, path.c_str(), &files, attr.get(), argv, environ);
  posix_spawn_file_actions_destroy(&files);
  return r == 0;
}

bool send_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// The answer waits for the tone itself, and for the helper's start and its
// sound device's opening at the first tone: past that the helper is taken as
// hung (stopped, or an audio back end that blocks) and no key waits on it.
constexpr double kAnswerMarginMs = 1000;

// One byte from fd within timeout_ms; false when none came in time.
bool receive_within(int fd, double timeout_ms, char& byte) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::microseconds(int64_t(timeout_ms * 1000));
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, int(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ssize_t r = recv(fd, &byte, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    return r == 1;
  }
}

}  // namespace

HelperSpeaker::HelperSpeaker(bool enabled, std::string helper) : enabled_(enabled), helper_(std::move(helper)) {}

HelperSpeaker::~HelperSpeaker() {
  if (fd_ < 0) return;
  // The end of its input ends the helper once the last tone has sounded to
  // its end; one that does not end within a second is ended.
  ::close(fd_);
  for (int waited_ms = 0; waitpid(pid_, nullptr, WNOHANG) == 0; waited_ms += 5) {
    if (waited_ms >= 1000) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return;
    }
    usleep(5000);
  }
}

bool HelperSpeaker::start() {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  failed_ = true;  // until it runs
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  pid_t pid;
  bool started = spawn_helper(helper_, ends[1], pid);
  ::close(ends[1]);
  if (!started) {
    ::close(ends[0]);
    return false;
  }
  fd_ = ends[0];
  pid_ = pid;
  failed_ = false;
  return true;
}

void HelperSpeaker::give_up() {
  ::close(fd_);
  fd_ = -1;
  failed_ = true;
  kill(pid_, SIGKILL);  // gone or going already; never left half alive
  waitpid(pid_, nullptr, 0);
}

void HelperSpeaker::tone(int freq_hz, double duration_ms) {
  if (!enabled_ || !(duration_ms > 0) || !start()) return;
  const ToneRequest request{freq_hz, float(duration_ms)};
  char answer = 0;
  if (send_all(fd_, &request, sizeof request) &&
      receive_within(fd_, std::min(duration_ms, 60000.0) + kAnswerMarginMs, answer) && answer == kSounded)
    return;
  give_up();
}

}  // namespace host::tones
