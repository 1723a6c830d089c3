#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/api/audio.h"
#include "host/api/bindings.h"
#include "host/api/settings.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/printer/spooler.h"
#include "host/system/system.h"
#include "host/terminal/terminal.h"

// The real host behind one run: every binding, wired as the program needs
// them, with the display of the kind asked for. The one place that builds
// them, for kob, kob-window and the benchmarks that run the program as kob
// does; the speaker and the window are the build's (main/program_parts.h).
class HostMachine {
 public:
  explicit HostMachine(const host::Settings& settings);
  // kind "window" opens a window (false, with the reason, when it cannot);
  // anything else takes the terminal, which refuses at its first use when
  // there is none, after the start steps that need no screen.
  bool open_display(const std::string& kind, std::string& error);
  host::Bindings bindings();
  // The program's own DOS path, from the host's record of the executable,
  // never from argv[0] (any caller can set that).
  std::string program_name();
  // The end of the run: the print job still open goes to the printer.
  void end() { printer.end_job(); }

  const host::Settings settings;  // as read at start
  host::system::SystemClock clock;
  host::system::ProcessEnvironment environment;
  host::system::HostMachineInfo machine;

 private:
  std::string program_file_;  // before the drives, which are built from it

 public:
  host::dosfs::Drives drives;
  std::unique_ptr<host::Audio> speaker;
  host::printer::Spooler printer;
  host::interpreter::CommandInterpreter interpreter;
  std::unique_ptr<host::terminal::Terminal> terminal;
  std::shared_ptr<void> window;  // of the build's own type; kob has none
  host::Display* display = nullptr;
  host::Input* input = nullptr;
};
