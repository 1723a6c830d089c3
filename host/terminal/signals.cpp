#include "host/terminal/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "host/common/temporary_files.h"
#include "host/terminal/tty.h"

namespace host::terminal {
namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kCount = int(sizeof kEnding / sizeof kEnding[0]);
struct sigaction g_old[kCount];
struct sigaction g_old_winch;
volatile sig_atomic_t g_wake_fd = -1;
bool g_installed = false;
bool g_atexit_registered = false;

void on_ending_signal(int sig) {
  common::temporary_files::remove_all();
  undo::undo_all();
  // Die of the same signal: the default action, unblocked, raised again.
  signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(sig);
}

void on_winch(int) {
  int fd = g_wake_fd;
  if (fd >= 0) {
    char c = 'w';
    ssize_t r = write(fd, &c, 1);
    (void)r;
  }
}

void at_exit() { undo::undo_all(); }

}  // namespace

void install_signal_handlers(int wake_fd) {
  g_wake_fd = wake_fd;
  if (!g_atexit_registered) {
    atexit(at_exit);
    g_atexit_registered = true;
  }
  if (g_installed) return;
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_NODEFER;
  for (int i = 0; i < kCount; ++i) sigaction(kEnding[i], &sa, &g_old[i]);
  struct sigaction w {};
  w.sa_handler = on_winch;
  sigemptyset(&w.sa_mask);
  w.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &w, &g_old_winch);
  g_installed = true;
}

void remove_signal_handlers() {
  if (!g_installed) return;
  for (int i = 0; i < kCount; ++i) sigaction(kEnding[i], &g_old[i], nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  g_wake_fd = -1;
  g_installed = false;
}

}  // namespace host::terminal
