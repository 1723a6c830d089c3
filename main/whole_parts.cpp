// kob's parts: the speaker in kob-tones, the window in kob-window.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/tones/helper_speaker.h"
#include "main/host_machine.h"
#include "main/program_parts.h"
#include "main/sibling_programs.h"

std::string program_file(const std::string& own_executable) { return own_executable; }

std::unique_ptr<host::Audio> make_speaker(bool enabled, const std::string& own_executable) {
  return std::make_unique<host::tones::HelperSpeaker>(enabled, sibling_program(own_executable, "kob-tones"));
}

bool open_window(HostMachine& host, char** argv, std::string& error) {
  const std::string window = sibling_program(host.environment.own_executable(), "kob-window");
  if (window.empty() || !argv) {
    error = "the window needs kob-window, which is not installed beside kob";
    return false;
  }
  argv[0] = const_cast<char*>(window.c_str());
  execv(window.c_str(), argv);
  error = "cannot start " + window + ": " + strerror(errno);
  return false;
}
