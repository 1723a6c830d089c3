#pragma once
#include <array>
#include <string>

namespace host {

// What the user set for one run, read once at start from the process
// environment (main/settings.cpp) and handed to the bindings that need it;
// tests build their own. Empty means unset: none of these tells a variable
// set empty from one not set at all.
struct Settings {
  std::array<std::string, 26> drive_roots;  // KOB_DRIVE_A ... KOB_DRIVE_Z: a drive's host directory
  std::string display;          // KOB_DISPLAY: "window" or "terminal"
  std::string x11_display;      // DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string video_driver;     // SDL_VIDEODRIVER, as the user (or a test) named it
  std::string term;             // TERM
  std::string colorterm;        // COLORTERM
  std::string sound;            // KOB_SOUND: "off" silences the speaker
  std::string printer;          // KOB_PRINTER: a file, or "|command"
  std::string dosbox;           // KOB_DOSBOX: the emulator's command, "off" for none
  std::string dosbox_pause;     // KOB_DOSBOX_PAUSE: "off" leaves out DOSBox's PAUSE after a program
  std::string comspec;          // COMSPEC: the shell of an empty command line, first
  std::string shell;            // SHELL: the next one
  std::string temp_dir;         // TMPDIR
  std::string trash;            // KOB_TRASH: "on" sends what DELETE deletes to the desktop's Trash
  std::string home;             // HOME
  std::string data_home;        // XDG_DATA_HOME: where the user's Trash lies, if not below HOME

  std::string& drive_root(char letter) { return drive_roots[size_t(letter - 'A')]; }
  const std::string& drive_root(char letter) const { return drive_roots[size_t(letter - 'A')]; }
};

}  // namespace host
