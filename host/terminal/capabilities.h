#pragma once

namespace host::terminal {

// What the terminal can do, decided once and then kept as data: the
// renderer and the input side ask these, never the environment.
struct Capabilities {
  bool truecolor = false;      // 24-bit SGR colours
  bool sync_output = false;    // mode 2026 (from the terminal's DECRQM reply)
  bool kitty_keyboard = false; // kitty protocol (from the flags query reply)
  bool linux_console = false;  // a Linux virtual console: shift state by ioctl
  bool rxvt_keys = false;      // rxvt's key sequences
  bool cursor_shape = true;    // DECSCUSR; the Linux console has its own form
};

// The part that the environment tells: COLORTERM and TERM.
Capabilities capabilities_from_environment(const char* colorterm, const char* term);

}  // namespace host::terminal
