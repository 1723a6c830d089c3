#include "host/common/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "host/common/os_calls.h"
#include "host/common/running_child.h"

namespace host::common::temporary_files {
namespace {

constexpr int kSlots = 8;
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Slot {
  // Set only once path is whole; a handler reads path only while it is set.
  std::atomic<bool> held{false};
  bool tree = false;
  char path[PATH_MAX];
};
Slot g_slots[kSlots];
std::atomic<bool> g_claiming[kSlots];

void on_ending_signal(int sig) {
  running_child::end(sig);
  remove_all();
  take_default_action(sig);
}

// A process with a handler of its own (the terminal's) calls remove_all from
// it; one that ignores a signal keeps ignoring it. Looked at on every hold:
// a handler of ours may have been put back to the default meanwhile.
void handle_unhandled_signals() {
  for (int sig : kEnding) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigfillset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

// Deep enough for an archive unpacked for a DOS program (32 directories at
// most, below the run's own two levels); 2 KB of stack a level.
constexpr int kTreeDepth = 36;

void remove_tree_at(int parent, const char* name, int depth);

void remove_entry(int dir_fd, const char* name, void* depth) {
  const int left = *static_cast<int*>(depth);
  if (unlinkat(dir_fd, name, 0) != 0 && left > 0) remove_tree_at(dir_fd, name, left - 1);
}

// Empties the directory name in parent and removes it, with system calls only
// (a signal handler may be running): no allocation, no stdio.
void remove_tree_at(int parent, const char* name, int depth) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  os::each_entry_signal_safe(fd, remove_entry, &depth);
  close(fd);
  unlinkat(parent, name, AT_REMOVEDIR);
}

int claim(const char* path, bool tree) {
  handle_unhandled_signals();
  size_t n = strlen(path);
  if (n >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_claiming[i].exchange(true)) continue;
    memcpy(g_slots[i].path, path, n + 1);
    g_slots[i].tree = tree;
    g_slots[i].held.store(true);
    return i;
  }
  return -1;
}

}  // namespace

int hold(const char* path) noexcept { return claim(path, false); }

int hold_tree(const char* path) noexcept { return claim(path, true); }

int hold_in(int dir_fd, const char* name) noexcept {
  char path[PATH_MAX];
  return os::path_through_directory(dir_fd, name, path, sizeof path) ? hold(path) : -1;
}

void release(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].held.store(false);
  g_claiming[slot].store(false);
}

void remove_all() noexcept {
  for (Slot& s : g_slots)
    if (s.held.exchange(false)) {
      if (s.tree) remove_tree_at(AT_FDCWD, s.path, kTreeDepth);
      else unlink(s.path);
    }
}

sigset_t ending_signals() noexcept {
  sigset_t s;
  sigemptyset(&s);
  for (int sig : kEnding) sigaddset(&s, sig);
  return s;
}

}  // namespace host::common::temporary_files
