/*
 * Ties process signals to the terminal's undo stack and to the poll loop. Ending and stop signals
 * do their clean-up inside the handler, while a resize or a continue only leaves a byte in the
 * wake pipe, so that drawing happens in ordinary code. Handlers take no context, so what they
 * share is global here. Installing saves the earlier actions, and removing puts them back.
 */
#include "host/terminal/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "host/common/running_child.h"
#include "host/common/signals_held.h"
#include "host/common/temporary_files.h"
#include "host/terminal/tty.h"

namespace host::terminal {
namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kCount = int(sizeof kEnding / sizeof kEnding[0]);
struct sigaction g_old[kCount];
struct sigaction g_old_winch, g_old_stop, g_old_continue;
struct sigaction g_stop;
volatile sig_atomic_t g_wake_fd = -1;
volatile sig_atomic_t g_continued = 0;
bool g_installed = false;
bool g_atexit_registered = false;

void on_ending_signal(int sig) {
  common::running_child::end(sig);
  common::temporary_files::remove_all();
  undo::undo_all();
  common::take_default_action(sig);
}

void wake(char c) {
  int fd = g_wake_fd;
  if (fd >= 0) {
    ssize_t r = write(fd, &c, 1);
    (void)r;
  }
}

void on_winch(int) { wake('w'); }

// The shell gets its terminal back before the process stops, as at the end.
void on_stop(int) {
  // The interrupted code may be about to read errno, which the calls below can change.
  int saved = errno;
  undo::undo_all();
  common::running_child::stop();
  common::take_default_action(SIGTSTP);
  // Continued: stopping again goes the same way.
  sigaction(SIGTSTP, &g_stop, nullptr);
  common::running_child::resume();
  errno = saved;
}

// Whatever stopped the process (SIGSTOP too), the poll takes the terminal
// again and draws everything.
void on_continue(int) {
  int saved = errno;
  // Set before the byte is written, so a poll woken by it finds the flag.
  g_continued = 1;
  wake('c');
  errno = saved;
}

void at_exit() { undo::undo_all(); }

}  // namespace

bool take_continued() {
  if (!g_continued) return false;
  // Several continues before one call count as one.
  g_continued = 0;
  return true;
}

void install_signal_handlers(int wake_fd) {
  g_wake_fd = wake_fd;
  if (!g_atexit_registered) {
    atexit(at_exit);
    g_atexit_registered = true;
  }
  // Installing twice would save our own handlers as the old ones; a second call only changes the
  // wake descriptor.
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
  g_stop = {};
  g_stop.sa_handler = on_stop;
  sigfillset(&g_stop.sa_mask);
  g_stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &g_stop, &g_old_stop);
  w.sa_handler = on_continue;
  sigaction(SIGCONT, &w, &g_old_continue);
  g_installed = true;
}

void remove_signal_handlers() {
  if (!g_installed) return;
  for (int i = 0; i < kCount; ++i) sigaction(kEnding[i], &g_old[i], nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGTSTP, &g_old_stop, nullptr);
  sigaction(SIGCONT, &g_old_continue, nullptr);
  // From here wake() writes nothing, so the descriptor may be closed.
  g_wake_fd = -1;
  g_installed = false;
}

}  // namespace host::terminal
