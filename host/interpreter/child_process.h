#pragma once
#include <string>
#include <vector>

#include "host/api/child_terminal.h"
#include "host/api/interpreter.h"

namespace host::interpreter {

// What became of a child program.
struct ChildResult {
  bool started = false;  // false: it could not be executed, nothing ran
  int status = 0;        // its exit status, 128 + the signal that ended it, -1 when its end is unknown
  int signal = 0;        // the signal that ended it, 0 if it exited
};

// What a child gets besides the process's own set-up.
struct ChildSetup {
  std::string output;             // a file for its standard output and error; empty: the terminal
  std::vector<std::string> env;   // NAME=VALUE settings added to the environment
  const std::vector<std::string>* environment = nullptr;  // the whole environment; null: the process's own
  ChildTerminal* terminal = nullptr;  // the display's own terminal for the child; null: the process's
  bool own_window = false;  // it draws in a window of its own: the program keeps its screen, the child no terminal
};

// Runs the host file at path directly (no shell) with the given arguments
// (args[0] is its own name), in directory dir (unchanged when empty), with
// the environment the set-up gives (the process's own by default).
// The terminal is handed over around it and, as a job-control shell does, the
// child gets a process group of its own and the terminal's foreground; the
// caller ignores keyboard signals meanwhile. With a child terminal (the
// window's) the child runs on that one instead, in a session of its own,
// while the terminal serves it. A child stopped from the terminal stops KOB
// with it; both go on after fg.
ChildResult run_child(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                      InterpreterSession& session, const ChildSetup& setup = {});

}  // namespace host::interpreter
