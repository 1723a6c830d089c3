/*
 * Builds the host side of a run from its settings and hands it out as one set of bindings. The
 * constructor makes everything but the display; open_display then fills display and input, and
 * bindings passes those pointers on, so it has to be called after open_display has succeeded.
 */
#include "main/host_machine.h"

#include <unistd.h>


#include "main/program_parts.h"

namespace {

host::dosfs::Drives::Config drive_config(const host::Settings& settings, const std::string& program) {
  host::dosfs::Drives::Config config = host::dosfs::Drives::config_from(settings);
  config.program_file = program;
  return config;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here:
// settings and environment must stay declared before program_file_, and that before drives.
HostMachine::HostMachine(const host::Settings& run_settings)
    : settings(run_settings),
      machine(settings),
      program_file_(program_file(environment.own_executable())),
      drives(drive_config(settings, program_file_)),
      speaker(make_speaker(settings.sound != "off", environment.own_executable())),
      printer(settings.printer),
      interpreter(drives, drives, settings) {}

bool HostMachine::open_display(const std::string& kind, std::string& error) {
  if (kind == "window") return open_window(*this, error);
  terminal = std::make_unique<host::terminal::Terminal>(STDIN_FILENO, STDOUT_FILENO, settings);
  display = terminal.get();
  input = terminal.get();
  return true;
}

// These are plain pointers into this object, which must outlive whatever holds them.
host::Bindings HostMachine::bindings() {
  return host::Bindings{display, input, &clock, speaker.get(), &printer, &drives, &interpreter, &environment,
                        &machine, &drives};
}

std::string HostMachine::program_name() {
  std::string self = drives.dos_path_of(program_file_);
  return self.empty() ? "KOB.EXE" : self;  // on no drive: nothing there to rename
}
