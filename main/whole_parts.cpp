// kob's parts: the speaker in kob-tones, the window in kob-window.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/common/os_calls.h"
#include "host/system/system.h"
#include "host/tones/helper_speaker.h"
#include "main/host_machine.h"
#include "main/program_parts.h"
#include "main/sibling_programs.h"

std::string program_file(const std::string& own_executable) { return own_executable; }

std::unique_ptr<host::Audio> make_speaker(bool enabled, const std::string& own_executable) {
  return std::make_unique<host::tones::HelperSpeaker>(enabled, sibling_program(own_executable, "kob-tones"));
}

bool window_here(char** argv, std::string& error) {
  const std::string window = sibling_program(host::system::ProcessEnvironment().own_executable(), "kob-window");
  if (window.empty()) {
    error = "the window needs kob-window, which is not installed beside kob";
    return false;
  }
  // kob's own file, for the name check, held open across the exec: a path
  // that anyone could set in the environment would not do.
  const int self = host::common::os::open_own_executable_for_exec();
  if (self >= 0) setenv("KOB_PROGRAM_FD", std::to_string(self).c_str(), 1);
  argv[0] = const_cast<char*>(window.c_str());
  execv(window.c_str(), argv);
  error = "cannot start " + window + ": " + strerror(errno);
  if (self >= 0) ::close(self);
  unsetenv("KOB_PROGRAM_FD");
  return false;
}

bool open_window(HostMachine&, std::string& error) {
  error = "kob shows no window itself";  // window_here handed it over first
  return false;
}
