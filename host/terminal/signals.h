#pragma once

namespace host::terminal {

// Ending and crash signals remove the files being written (the registry of
// host/common), give the terminal back (the undo stack) and then end the
// process as the signal would. SIGWINCH only wakes the poll: one
// byte 'w' on wake_fd. SIGTSTP gives the terminal back and stops; SIGCONT
// (after any stop) wakes the poll with 'c' and is told by take_continued().
// Also undoes on exit().
void install_signal_handlers(int wake_fd);
void remove_signal_handlers();
// True once after each continue.
bool take_continued();

}  // namespace host::terminal
