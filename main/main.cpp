// Picks the display, builds the machine and runs the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "main/display_choice.h"
#include "main/host_machine.h"
#include "main/program_parts.h"
#include "main/settings.h"
#include "main/start.h"

extern char** environ;

namespace {

int run_program(int argc, char** argv) {
  const host::Settings settings = read_settings(environ);
  DisplayChoice choice = choose_display(settings.display.c_str(), isatty(STDIN_FILENO), isatty(STDOUT_FILENO),
                                       settings.x11_display.c_str(), settings.wayland_display.c_str());
  if (choice.bad_setting) {
    fprintf(stderr, "kob: %s\n", choice.error.c_str());
    return 1;
  }
  std::string error;
  // Before any of the machine is built: kob may not be the program that shows it.
  if (choice.kind == "window" && !window_here(argv, error)) {
    fprintf(stderr, "kob: %s\n", error.c_str());
    return 1;
  }
  HostMachine host(settings);
  if (!host.open_display(choice.kind, error)) {
    fprintf(stderr, "kob: %s\n", error.c_str());
    return 1;
  }
  auto k = std::make_unique<kob::Kob>(host.bindings());

  std::string self = host.program_name();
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
  host.end();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return start::run(argc, argv, stdout, [&] { return run_program(argc, argv); });
}
