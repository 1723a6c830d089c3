#pragma once
#include "platform/types.h"

namespace kob {

struct ColorPair {
  i16 fg;
  i16 bg;
};

// Seven colour pairs, in this order; applied as console colours or as one
// attribute byte, the low byte of fg + bg.
struct ColorScheme {
  ColorPair keys_color{12, 0};
  ColorPair label_color{10, 0};
  ColorPair title_color{12, 1};
  ColorPair status_color{11, 0};
  ColorPair list_color{13, 0};
  ColorPair bar_color{15, 26};
  ColorPair dialog_color{15, 0};
};

// The mouse flags and the last mouse cell.
struct MouseFlags {
  i16 mouse_enabled = 0;
  i16 mouse_cursor_on = 0;
  i16 mouse_x = 0;
  i16 mouse_y = 0;
};

// State of the command loop, kept for the whole loop.
struct LoopState {
  i16 key = 0;
  i16 previous_shift = 0;
  i16 current_shift = 0;
  i16 preset_switch = 1;  // 1: the next Alt gives preset B, 0: preset A
  i16 rescan = 0;
};

}  // namespace kob
