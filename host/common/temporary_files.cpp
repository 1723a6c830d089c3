#include "host/common/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace host::common::temporary_files {
namespace {

constexpr int kSlots = 8;
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Slot {
  // Set only once path is whole; a handler reads path only while it is set.
  std::atomic<bool> held{false};
  char path[PATH_MAX];
};
Slot g_slots[kSlots];
std::atomic<bool> g_claiming[kSlots];
bool g_handlers_checked = false;

void on_ending_signal(int sig) {
  remove_all();
  signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(sig);
}

// A process with a handler of its own (the terminal's) calls remove_all from
// it; one that ignores a signal keeps ignoring it.
void handle_unhandled_signals() {
  if (g_handlers_checked) return;
  g_handlers_checked = true;
  for (int sig : kEnding) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigfillset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

int hold(const char* path) noexcept {
  handle_unhandled_signals();
  size_t n = strlen(path);
  if (n >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_claiming[i].exchange(true)) continue;
    memcpy(g_slots[i].path, path, n + 1);
    g_slots[i].held.store(true);
    return i;
  }
  return -1;
}

int hold_in(int dir_fd, const char* name) noexcept {
  char path[PATH_MAX];
  int n = snprintf(path, sizeof path, "/proc/self/fd/%d/%s", dir_fd, name);
  if (n < 0 || n >= int(sizeof path)) return -1;
  return hold(path);
}

void release(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].held.store(false);
  g_claiming[slot].store(false);
}

void remove_all() noexcept {
  for (Slot& s : g_slots)
    if (s.held.exchange(false)) unlink(s.path);
}

SignalsHeldBack::SignalsHeldBack() noexcept {
  sigset_t s;
  sigemptyset(&s);
  for (int sig : kEnding) sigaddset(&s, sig);
  pthread_sigmask(SIG_BLOCK, &s, &old_);
}

SignalsHeldBack::~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace host::common::temporary_files
