#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/api/bindings.h"
#include "host/audio/sdl_speaker.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/printer/spooler.h"
#include "host/system/system.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"

// The real host behind one run: every binding, wired as the program needs
// them, with the display of the kind asked for. The one place that builds
// them, for kob and for the benchmarks that run the program as kob does.
class HostMachine {
 public:
  HostMachine();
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

  host::system::SystemClock clock;
  host::system::ProcessEnvironment environment;
  host::system::HostMachineInfo machine;
  host::dosfs::Drives drives;
  host::audio::SdlSpeaker speaker;
  host::printer::Spooler printer;
  host::interpreter::CommandInterpreter interpreter;
  std::unique_ptr<host::terminal::Terminal> terminal;
  std::unique_ptr<host::window::Window> window;
  host::Display* display = nullptr;
  host::Input* input = nullptr;

 private:
  std::string program_file_;
};
