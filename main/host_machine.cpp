#include "main/host_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

host::dosfs::Drives::Config drive_config(host::system::ProcessEnvironment& environment) {
  host::dosfs::Drives::Config config = host::dosfs::Drives::config_from_environment();
  config.program_file = environment.own_executable();
  return config;
}

bool sound_on() {
  const char* sound = getenv("KOB_SOUND");
  return !(sound && !strcmp(sound, "off"));
}

}  // namespace

HostMachine::HostMachine()
    : drives(drive_config(environment)),
      speaker(sound_on()),
      printer(host::printer::Spooler::setting_from_environment()),
      interpreter(drives, drives),
      program_file_(environment.own_executable()) {}

bool HostMachine::open_display(const std::string& kind, std::string& error) {
  if (kind == "window") {
    window = std::make_unique<host::window::Window>();
    if (!window->open(error)) return false;
    display = window.get();
    input = window.get();
    interpreter.set_child_terminal(window.get());
  } else {
    terminal = std::make_unique<host::terminal::Terminal>(STDIN_FILENO, STDOUT_FILENO);
    display = terminal.get();
    input = terminal.get();
  }
  return true;
}

host::Bindings HostMachine::bindings() {
  return host::Bindings{display, input, &clock, &speaker, &printer, &drives, &interpreter, &environment, &machine,
                        &drives};
}

std::string HostMachine::program_name() {
  std::string self = drives.dos_path_of(program_file_);
  return self.empty() ? "KOB.EXE" : self;  // on no drive: nothing there to rename
}
