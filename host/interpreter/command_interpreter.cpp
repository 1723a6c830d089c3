// Not built yet: no line runs until the interpreter lands.
#include "host/interpreter/command_interpreter.h"

namespace host::interpreter {

CommandInterpreter::CommandInterpreter(DosFs& dos) : dos_(dos) {}
int CommandInterpreter::run(std::string_view, InterpreterSession&) { return -1; }

}  // namespace host::interpreter
