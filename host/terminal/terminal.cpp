// Not built yet: shows nothing and reads nothing until the terminal binding lands.
#include "host/terminal/terminal.h"

#include <poll.h>

namespace host::terminal {

Terminal::Terminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
Terminal::~Terminal() = default;
void Terminal::present(const Frame&) {}
void Terminal::suspend() {}
void Terminal::resume() {}
void Terminal::poll(int timeout_ms, std::vector<InputEvent>&) { ::poll(nullptr, 0, timeout_ms); }

}  // namespace host::terminal
