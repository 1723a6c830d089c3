#pragma once
#include <string_view>

namespace host {

// A terminal of the display's own on which child programs run (the window's
// pseudo-terminal). A display without one leaves children the process's own.
class ChildTerminal {
 public:
  virtual ~ChildTerminal() = default;
  // The terminal a child takes as its controlling terminal and its standard
  // streams, valid between Display::suspend and resume; -1 when there is none.
  virtual int child_fd() = 0;
  // Shows the child's output and gives it the keys until ended_fd (a pidfd
  // of the child) becomes readable.
  virtual void serve(int ended_fd) = 0;
  // Text of the interpreter's own (a batch file's ECHO between its programs)
  // shown on that terminal, below what the children wrote there.
  virtual void show(std::string_view text) = 0;
  // The terminal type the child is told (TERM), or null for the process's own.
  virtual const char* terminal_type() const { return nullptr; }
};

}  // namespace host
