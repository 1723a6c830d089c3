#pragma once
#include <string_view>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"
#include "host/api/interpreter.h"

namespace host::interpreter {

// The built-in COPY: args is what follows "COPY " on the line. Messages go to
// the session as DOS shows them. Returns 0 when the file was copied.
int copy_command(DosFs& dos, HostPaths& paths, std::string_view args, InterpreterSession& session);

}  // namespace host::interpreter
