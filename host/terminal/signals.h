#pragma once

namespace host::terminal {

// Ending and crash signals remove the files being written (the registry of
// host/common), give the terminal back (the undo stack) and then end the
// process as the signal would. SIGWINCH only wakes the poll: one
// byte 'w' on wake_fd. Also undoes on exit().
void install_signal_handlers(int wake_fd);
void remove_signal_handlers();

}  // namespace host::terminal
