#pragma once
#include "panel/panel_state.h"

namespace kob {

// Entries on one page of the list; the row under the page previews the next page's first.
constexpr int kPageRows = 20;

// The window inside the middle frame that the list fills; help and the disk
// information write their pages into it too.
void set_list_window(Platform& pf);

void draw_list(PanelScreen& k);
void draw_selected_row(PanelScreen& k, int attr);

}  // namespace kob
