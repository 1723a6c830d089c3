#pragma once
#include <functional>

#include "platform/dos.h"
#include "platform/platform.h"
#include "ui/colors.h"

namespace kob {

// Program control: the memorized directory, whole, and the line mode.
struct ProgramControl {
  char memo_dir[kDosPathCapacity] = {};
  i16 line_mode = -1;
};

// The mouse flags and the last mouse cell.
struct MouseFlags {
  i16 mouse_enabled = 0;
  i16 mouse_cursor_on = 0;
  i16 mouse_x = 0;
  i16 mouse_y = 0;
};

// The cells under the command dialog: columns 30-60, rows 10-16.
struct DialogState {
  u8 dialog_save[434] = {};
};

// The platform with the state every screen of the program draws with: the
// first link of the chain of contexts that each folder extends by its own
// state (ui, panel, viewer, loop, then the whole program in app/).
struct Screen : Platform {
  using Platform::Platform;

  ProgramControl app;
  ColorScheme color_scheme;
  MouseFlags mouse;
  DialogState dialog;
  // Whole-screen activities end on the main screen, which the command loop
  // draws; the loop's context sets this to its drawing.
  std::function<void()> draw_main_screen;
};

}  // namespace kob
