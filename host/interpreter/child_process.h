#pragma once
#include <string>
#include <vector>

#include "host/api/interpreter.h"

namespace host::interpreter {

// What became of a child program.
struct ChildResult {
  bool started = false;  // false: it could not be executed, nothing ran
  int status = 0;        // its exit status, or 128 + the signal that ended it
  int signal = 0;        // the signal that ended it, 0 if it exited
};

// Runs the host file at path directly (no shell) with the given arguments
// (args[0] is its own name), in directory dir (unchanged when empty), with
// the given environment (NAME=value entries; the process's own when null).
// The terminal is handed over around it and, as a job-control shell does, the
// child gets a process group of its own and the terminal's foreground; the
// caller ignores keyboard signals meanwhile.
ChildResult run_child(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                      InterpreterSession& session, const std::vector<std::string>* environment = nullptr);

}  // namespace host::interpreter
