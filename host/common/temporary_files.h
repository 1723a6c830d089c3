#pragma once
#include <signal.h>

#include "host/common/signals_held.h"

namespace host::common::temporary_files {

// Files being written that must not outlive the process when a signal ends
// it mid-write (a copy's hidden temporary). The registry is a fixed array in
// static storage so that a signal handler can empty it.
//
// hold() records path and returns its slot, or -1 when the path is too long
// or every slot is taken (the file then stays unguarded). Every hold also
// sees that SIGINT, SIGTERM, SIGHUP and SIGQUIT, where nothing else handles
// them yet, remove the held files before ending the process.
int hold(const char* path) noexcept;
// The same for a file named relative to an open directory, which must stay
// open while the file is held (the file is reached through the descriptor, so
// a rename of the directory meanwhile does not lose it).
int hold_in(int dir_fd, const char* name) noexcept;
// A private directory (a child's configuration, a shell's start-up file):
// on an ending signal it goes with everything in it, up to 36 levels deep, links
// removed and never followed.
int hold_tree(const char* path) noexcept;
// The file is in place or gone: it is no longer ours to remove.
void release(int slot) noexcept;
// Unlinks every held file and tree. Async-signal-safe: for the handlers of ending signals.
void remove_all() noexcept;

// The signals whose end of the process removes the held files.
sigset_t ending_signals() noexcept;

// Holds the ending signals back while it lives: around the creation of a file
// and its hold, so that no signal ends the process between the two and leaves
// the file behind. A signal that came meanwhile is taken when it ends.
class SignalsHeldBack : public SignalsHeld {
 public:
  SignalsHeldBack() noexcept : SignalsHeld(ending_signals()) {}
};

}  // namespace host::common::temporary_files
