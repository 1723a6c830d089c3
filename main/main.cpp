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

constexpr int kNoticeFreq = 1000;
constexpr double kNoticeMs = 300;

// A working directory no drive can name (outside them all, or deeper than the
// host can name) cannot be the start: the start is the first drive's root,
// and the user is told so before any key acts on it.
void tell_of_another_start(HostMachine& host) {
  if (host.drives.started_in_cwd()) return;
  char start[8] = "?";
  host.drives.get_cwd(start, sizeof start);
  fprintf(stderr, "kob: no drive names the working directory; starting in %s\n", start);
  if (host.speaker) host.speaker->tone(kNoticeFreq, kNoticeMs);
}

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
  tell_of_another_start(host);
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
