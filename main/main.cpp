// Picks the host bindings, builds the machine and runs the program.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/entry.h"
#include "host/audio/sdl_speaker.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/printer/spooler.h"
#include "host/system/system.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"
#include "main/display_choice.h"
#include "main/start.h"

namespace {

int run_program(int argc, char** argv) {
  DisplayChoice choice = choose_display(getenv("KOB_DISPLAY"), isatty(STDIN_FILENO), isatty(STDOUT_FILENO),
                                       getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"));
  if (choice.bad_setting) {
    fprintf(stderr, "kob: %s\n", choice.error.c_str());
    return 1;
  }
  host::system::SystemClock clock;
  host::system::ProcessEnvironment environment;
  host::system::HostMachineInfo machine;
  host::dosfs::Drives::Config drive_config = host::dosfs::Drives::config_from_environment();
  drive_config.program_file = environment.own_executable();
  host::dosfs::Drives drives(drive_config);
  const char* sound = getenv("KOB_SOUND");
  host::audio::SdlSpeaker speaker(!(sound && !strcmp(sound, "off")));
  host::printer::Spooler printer(host::printer::Spooler::setting_from_environment());
  host::interpreter::CommandInterpreter interpreter(drives, drives);
  std::unique_ptr<host::terminal::Terminal> terminal;
  std::unique_ptr<host::window::Window> window;
  host::Display* display = nullptr;
  host::Input* input = nullptr;
  if (choice.kind == "window") {
    window = std::make_unique<host::window::Window>();
    std::string error;
    if (!window->open(error)) {
      fprintf(stderr, "kob: %s\n", error.c_str());
      return 1;
    }
    display = window.get();
    input = window.get();
    interpreter.set_child_terminal(window.get());
  } else {
    // Without a terminal or a display too: the terminal binding says so at
    // its first use, after the start steps that need no screen.
    terminal = std::make_unique<host::terminal::Terminal>(STDIN_FILENO, STDOUT_FILENO);
    display = terminal.get();
    input = terminal.get();
  }

  host::Bindings bindings{display, input,        &clock,       &speaker, &printer,
                          &drives,  &interpreter, &environment, &machine, &drives};
  auto k = std::make_unique<kob::Kob>(bindings);

  // The program's own path comes from the host's record, never from argv[0].
  std::string self = drives.dos_path_of(drive_config.program_file);
  if (self.empty()) self = "KOB.EXE";  // the executable lies on no drive: nothing there to rename
  std::vector<const char*> args{self.c_str()};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  // The start-up steps before the first mode set need no terminal (a refusal
  // goes to standard output); the screen does.
  int status = 1;
  try {
    status = kob::kob_main(*k, int(args.size()), args.data());
  } catch (const host::terminal::NoTerminal& e) {
    fprintf(stderr, "kob: %s\n", choice.error.empty() ? e.what() : choice.error.c_str());
  }
  printer.end_job();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return start::run(argc, argv, stdout, [&] { return run_program(argc, argv); });
}
