#pragma once
#include <string>

// Which display a run uses: KOB_DISPLAY=window|terminal decides; without it
// the terminal when standard input is one, else the window when an X11 or
// Wayland display is there. Empty kind: none, with the reason in error.
struct DisplayChoice {
  std::string kind;  // "terminal", "window" or empty
  std::string error;
  bool bad_setting = false;  // KOB_DISPLAY names no display at all
};

DisplayChoice choose_display(const char* setting, bool stdin_is_tty, bool stdout_is_tty, const char* x11,
                             const char* wayland);
