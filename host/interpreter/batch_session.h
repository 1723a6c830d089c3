#pragma once
#include <string_view>

#include "host/api/child_terminal.h"
#include "host/api/interpreter.h"

namespace host::interpreter {

// A batch file's view of the session. Once a program line has been handed
// the terminal, the terminal stays handed over until the batch ends: what
// the batch prints after that goes on the terminal below the program's
// output, as under DOS, where KOB's own copy of the screen would cover it.
class BatchSession final : public InterpreterSession {
 public:
  // terminal: the display's own terminal for children (the window's); null: the process's.
  BatchSession(InterpreterSession& outer, ChildTerminal* terminal) : outer_(outer), terminal_(terminal) {}
  ~BatchSession() override;
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  void print(std::string_view text) override;
  void hold_message() override;
  void hand_over_terminal() override;
  void take_back_terminal() override {}  // at the batch's end
  // Counts only when nothing came after it: a later line's output needs the program's own wait.
  void key_awaited() override { awaited_ = true; }

 private:
  InterpreterSession& outer_;
  ChildTerminal* terminal_;
  bool handed_ = false;
  bool awaited_ = false;
};

}  // namespace host::interpreter
