// kob-window's parts: the sound device and the window in this process.
#include "host/audio/sdl_speaker.h"
#include "host/window/window.h"
#include "main/host_machine.h"
#include "main/program_parts.h"
#include "main/sibling_programs.h"

std::string program_file(const std::string& own_executable) {
  const std::string kob = kob_of_helper(own_executable);
  return kob.empty() ? own_executable : kob;
}

std::unique_ptr<host::Audio> make_speaker(bool enabled, const std::string&) {
  return std::make_unique<host::audio::SdlSpeaker>(enabled);
}

bool open_window(HostMachine& host, char**, std::string& error) {
  auto window = std::make_shared<host::window::Window>();
  if (!window->open(error)) return false;
  host.display = window.get();
  host.input = window.get();
  host.interpreter.set_child_terminal(window.get());
  host.window = window;
  return true;
}
