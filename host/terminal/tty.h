#pragma once
#include <cstddef>

namespace host::terminal {

// Every mode this binding sets on the terminal pushes its own undo here; the
// undos run in reverse on every way out: normal end, a hand-over to a child,
// a fatal signal. The stack lives in static storage so that a signal
// handler can run it (write and tcsetattr only).
enum class Undo : unsigned char { Modes, Termios, Mouse, Focus, Meta, AltScreen, Cursor, Kitty, Title };

namespace undo {

// The terminal whose modes the stack undoes: its input (termios) and output fds.
void attach(int in_fd, int out_fd);
// Raw input; the undo restores the settings found at the first call.
bool enter_raw_mode();
// Writes bytes now and pushes undo_bytes for later.
void push(Undo tag, const char* bytes, const char* undo_bytes);
bool has(Undo tag);
// Runs and drops the undos from the top down to and including tag.
void undo_to(Undo tag);
// Runs and drops the one undo of tag, wherever it lies: for a mode that
// comes and goes on its own (the mouse), independent of those above it.
void undo_one(Undo tag);
// Runs every undo. Async-signal-safe.
void undo_all() noexcept;

}  // namespace undo

}  // namespace host::terminal
