#pragma once
#include <string>
#include <string_view>

#include "host/api/interpreter.h"

namespace host::interpreter {

// What the interpreter printed, how often it handed the terminal over and
// took it back, and how often a run waited for its key itself.
struct RecordingSession final : InterpreterSession {
  void print(std::string_view text) override { printed += text; }
  void hand_over_terminal() override { ++handed; }
  void take_back_terminal() override { ++taken; }
  void key_awaited() override { ++awaited; }
  std::string printed;
  int handed = 0, taken = 0, awaited = 0;
};

}  // namespace host::interpreter
