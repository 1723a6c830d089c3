#include "host/common/running_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace host::common::running_child {
namespace {

constexpr int kEndWaitMs = 500;
std::atomic<pid_t> g_group{0};
std::atomic<bool> g_foreground{false};

void sleep_ms(long ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

// An ending signal goes on as it came; a crash of ours is, for the child, the
// loss of its terminal.
int passed_on(int sig) {
  return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT ? sig : SIGHUP;
}

}  // namespace

void set(pid_t group, bool foreground) noexcept {
  g_foreground.store(foreground);
  g_group.store(group);
}

void end(int sig) noexcept {
  const pid_t group = g_group.exchange(0);
  if (group <= 0) return;
  kill(-group, passed_on(sig));
  kill(-group, SIGCONT);  // a stopped child takes it too
  for (int waited = 0; waited < kEndWaitMs; waited += 10) {
    if (waitpid(group, nullptr, WNOHANG) == group) return;
    sleep_ms(10);
  }
  // An interactive shell ignores SIGTERM.
  kill(-group, SIGKILL);
  waitpid(group, nullptr, 0);
}

void stop() noexcept {
  const pid_t group = g_group.load();
  if (group > 0) kill(-group, SIGSTOP);
}

void resume() noexcept {
  const pid_t group = g_group.load();
  if (group <= 0) return;
  if (g_foreground.load()) tcsetpgrp(STDIN_FILENO, group);
  kill(-group, SIGCONT);
}

}  // namespace host::common::running_child
