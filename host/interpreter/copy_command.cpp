// Not built yet: COPY copies nothing until it lands.
#include "host/interpreter/copy_command.h"

namespace host::interpreter {

int copy_command(DosFs&, std::string_view, InterpreterSession&) { return -1; }

}  // namespace host::interpreter
