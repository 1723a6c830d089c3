#pragma once
#include "panel/panel_state.h"

namespace kob {

struct ViewerState {
  u8 page_buffer[3520] = {};
  u8 print_buffer[3530] = {};
  int print_length = 0;
  i16 page_number = 0;
  i32 page_end_pos = 0;       // the figure shown on the status line
  int64_t page_end_host = 0;  // the same position unwrapped, for going back in files past 2 GiB
  i16 print_mode = 0;
};

// The screen with the listing and the viewer that shows its entries.
struct ViewerScreen : PanelScreen {
  using PanelScreen::PanelScreen;

  ViewerState viewer;
};

}  // namespace kob
