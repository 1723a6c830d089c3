#pragma once
#include "host/api/dosfs.h"
#include "host/api/interpreter.h"

namespace host::interpreter {

// COPY built in; any other line runs the program it names; the empty line a shell.
class CommandInterpreter final : public Interpreter {
 public:
  explicit CommandInterpreter(DosFs& dos);
  int run(std::string_view line, InterpreterSession& session) override;

 private:
  DosFs& dos_;
};

}  // namespace host::interpreter
