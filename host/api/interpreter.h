#pragma once
#include <string_view>

namespace host {

// What a command line may do to the program's screen while it runs.
class InterpreterSession {
 public:
  virtual ~InterpreterSession() = default;
  // Text the interpreter shows itself (its messages), written at the cursor.
  virtual void print(std::string_view text) = 0;
  // Keeps what was printed in view for a moment before the program draws again.
  virtual void hold_message() {}
  // The run already waited for a key where its output was shown (DOSBox's
  // own window): the program need not wait for one again.
  virtual void key_awaited() {}
  // Before and after a child program uses the real terminal.
  virtual void hand_over_terminal() = 0;
  virtual void take_back_terminal() = 0;
};

// The command interpreter behind run_command.
class Interpreter {
 public:
  virtual ~Interpreter() = default;
  // Runs one line (the empty line: an interactive shell); returns when done.
  virtual int run(std::string_view line, InterpreterSession& session) = 0;
};

}  // namespace host
