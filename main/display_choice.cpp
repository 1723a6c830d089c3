/*
 * Decides between window, terminal and an error purely from its arguments; the caller reads the
 * environment and tests the streams.
 */
#include "main/display_choice.h"

namespace {
// A variable set to an empty text counts as unset.
bool set(const char* s) { return s && *s; }
}  // namespace

DisplayChoice choose_display(const char* setting, bool stdin_is_tty, bool stdout_is_tty, const char* x11,
                             const char* wayland) {
  std::string s = setting ? setting : "";
  if (s == "window") return {"window", ""};
  if (s == "terminal") {
    if (stdin_is_tty && stdout_is_tty) return {"terminal", ""};
    return {"", "standard input and output must be a terminal"};
  }
  // Of the errors, this one alone sets bad_setting, on which run_program stops at once; with the
  // others it goes on to build the machine.
  if (!s.empty()) return {"", "KOB_DISPLAY must be window or terminal, not " + s, true};
  if (stdin_is_tty && stdout_is_tty) return {"terminal", ""};
  if (set(x11) || set(wayland)) return {"window", ""};
  return {"", "standard input and output must be a terminal, or DISPLAY or WAYLAND_DISPLAY set for the window"};
}
