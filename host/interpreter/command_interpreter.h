#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/api/dosfs.h"
#include "host/api/child_terminal.h"
#include "host/api/host_paths.h"
#include "host/api/interpreter.h"
#include "host/api/settings.h"
#include "host/interpreter/copy_run.h"

namespace host::interpreter {

// COPY built in; any other line runs the program it names; the empty line a shell.
class CommandInterpreter final : public Interpreter {
 public:
  // The settings name the shell (COMSPEC, then SHELL), the emulator and the
  // display for DOS programs, and where private files go; none: /bin/sh, the
  // default emulator, no display and /tmp.
  CommandInterpreter(DosFs& dos, HostPaths& paths, const Settings& settings = {});
  int run(std::string_view line, InterpreterSession& session) override;
  // Children run on the display's own terminal (the window's) instead of the process's.
  void set_child_terminal(ChildTerminal* terminal) { child_terminal_ = terminal; }

 private:
  int run_line(std::string_view line, InterpreterSession& session, int depth);
  int run_shell(InterpreterSession& session);
  int run_program(std::string_view line, InterpreterSession& session, int depth);
  int run_batch(const std::string& host_file, InterpreterSession& session, int depth);
  // kNotOnVolume when name is no program on an archive or CD drive.
  static constexpr int kNotOnVolume = -1000;
  int run_from_volume(const std::string& name, std::string& ext, const std::vector<std::string>& words,
                      InterpreterSession& session);
  DosFs& dos_;
  HostPaths& paths_;
  const Settings settings_;
  ChildTerminal* child_terminal_ = nullptr;
  CopyRun written_;  // synced when a run ends
};

}  // namespace host::interpreter
