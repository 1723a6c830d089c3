// kob-window's parts: the sound device and the window in this process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/audio/sdl_speaker.h"
#include "host/common/os_calls.h"
#include "host/window/window.h"
#include "main/host_machine.h"
#include "main/program_parts.h"
#include "main/sibling_programs.h"

namespace {

// The executable of the kob that handed itself over to this program, from the
// descriptor it left open for that; empty when none was handed over.
std::string handed_over_program_file() {
  const char* fd_text = getenv("KOB_PROGRAM_FD");
  if (!fd_text) return {};
  const int fd = atoi(fd_text);
  unsetenv("KOB_PROGRAM_FD");  // not for the programs it runs
  std::string path;
  struct stat st;
  if (fd > STDERR_FILENO && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) path = host::common::os::descriptor_path(fd);
  if (fd > STDERR_FILENO) ::close(fd);
  return path;
}

}  // namespace

std::string program_file(const std::string& own_executable) {
  if (std::string handed = handed_over_program_file(); !handed.empty()) return handed;
  const std::string kob = kob_of_helper(own_executable);
  return kob.empty() ? own_executable : kob;
}

std::unique_ptr<host::Audio> make_speaker(bool enabled, const std::string&) {
  return std::make_unique<host::audio::SdlSpeaker>(enabled);
}

bool window_here(char**, std::string&) { return true; }

bool open_window(HostMachine& host, std::string& error) {
  auto window = std::make_shared<host::window::Window>(host.settings);
  if (!window->open(error)) return false;
  host.display = window.get();
  host.input = window.get();
  host.interpreter.set_child_terminal(window.get());
  host.window = window;
  return true;
}
