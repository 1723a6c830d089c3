#pragma once
#include <sys/types.h>

// The child program that holds the terminal now (the F10 shell, a host
// program, DOSBox), for the handlers of ending and stop signals: a child left
// running after KOB ends would go on reading the user's terminal. Every call
// is async-signal-safe.
namespace host::common::running_child {

// The child's process group (its own pid), and whether it holds the
// terminal's foreground; 0 clears it.
void set(pid_t group, bool foreground) noexcept;
// The signal that ends KOB goes to the child's group; a child that has not
// ended within a moment is killed, so that none outlives KOB.
void end(int sig) noexcept;
// KOB stops: the child stops with it. After the continue, it gets the
// terminal's foreground back and goes on.
void stop() noexcept;
void resume() noexcept;

}  // namespace host::common::running_child
