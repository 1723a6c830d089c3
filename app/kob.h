#pragma once
#include "commands/dialog_state.h"
#include "loop/loop_state.h"
#include "panel/panel_state.h"
#include "platform/platform.h"
#include "viewer/viewer_state.h"

namespace kob {

// Program control: the memorized directory and the line mode.
struct ProgramControl {
  char memo_dir[66] = {};
  i16 line_mode = -1;
};

// All the program's state of one run, on the platform it runs on. Every
// operation of the program takes it as its first argument; the platform's
// operations take it as the platform.
struct Kob : Platform {
  using Platform::Platform;

  ProgramControl app;
  Panel panel;
  ColorScheme color_scheme;
  i16 ctrl_set = 0;
  MouseFlags mouse;
  LoopState loop;
  DialogState dialog;
  ViewerState viewer;
};

}  // namespace kob
