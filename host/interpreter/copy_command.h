#pragma once
#include <string_view>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"
#include "host/api/interpreter.h"
#include "host/interpreter/copy_run.h"

namespace host::interpreter {

// The built-in COPY: args is what follows "COPY " on the line. Messages go to
// the session as DOS shows them. Returns 0 when every file was copied. New
// files are synced with the rest of the run when written is given, else at
// the command's end.
int copy_command(DosFs& dos, HostPaths& paths, std::string_view args, InterpreterSession& session,
                 CopyRun* written = nullptr);

}  // namespace host::interpreter
