#include "host/terminal/tty.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "host/common/signals_held.h"
#include "host/common/write_all.h"

namespace host::terminal {

namespace undo {
namespace {

struct Entry {
  Undo tag;
  char bytes[128];
};

constexpr int kMaxEntries = 16;
Entry g_entries[kMaxEntries];
volatile sig_atomic_t g_count = 0;
int g_in = -1, g_out = -1;
termios g_saved;
bool g_have_saved = false;

void run(const Entry& e) noexcept {
  if (e.tag == Undo::Termios) {
    if (g_have_saved) tcsetattr(g_in, TCSANOW, &g_saved);
    return;
  }
  common::write_all(g_out, e.bytes, strlen(e.bytes));
}

void push_entry(Undo tag, const char* undo_bytes) {
  // Signals held, so that a handler never sees half an entry.
  const common::SignalsHeld held;
  if (g_count >= kMaxEntries) return;
  Entry& e = g_entries[g_count];
  e.tag = tag;
  strncpy(e.bytes, undo_bytes ? undo_bytes : "", sizeof e.bytes - 1);
  e.bytes[sizeof e.bytes - 1] = 0;
  g_count = g_count + 1;
}

}  // namespace

void attach(int in_fd, int out_fd) {
  g_in = in_fd;
  g_out = out_fd;
}

bool enter_raw_mode() {
  termios t;
  if (tcgetattr(g_in, &t) != 0) return false;
  if (!g_have_saved) {
    g_saved = t;
    g_have_saved = true;
  }
  t = g_saved;
  // No signals from keys (Ctrl-C is a key here), no echo, no line editing,
  // no output processing (LF only moves down); reads return what is there.
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  push_entry(Undo::Termios, nullptr);
  return tcsetattr(g_in, TCSANOW, &t) == 0;
}

void push(Undo tag, const char* bytes, const char* undo_bytes) {
  push_entry(tag, undo_bytes);
  common::write_all(g_out, bytes, strlen(bytes));
}

bool has(Undo tag) {
  for (int i = 0; i < g_count; ++i)
    if (g_entries[i].tag == tag) return true;
  return false;
}

void undo_to(Undo tag) {
  if (!has(tag)) return;
  const common::SignalsHeld held;
  while (g_count > 0) {
    Entry e = g_entries[g_count - 1];
    g_count = g_count - 1;
    run(e);
    if (e.tag == tag) break;
  }
}

void undo_one(Undo tag) {
  const common::SignalsHeld held;
  for (int i = g_count - 1; i >= 0; --i)
    if (g_entries[i].tag == tag) {
      Entry e = g_entries[i];
      for (int j = i; j + 1 < g_count; ++j) g_entries[j] = g_entries[j + 1];
      g_count = g_count - 1;
      run(e);
      return;
    }
}

void undo_all() noexcept {
  // From a signal handler the count may drop under us; take each entry once.
  while (g_count > 0) {
    int i = g_count - 1;
    g_count = i;
    run(g_entries[i]);
  }
}

}  // namespace undo
}  // namespace host::terminal
