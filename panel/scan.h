#pragma once
#include "panel/panel_state.h"

namespace kob {

void clear_table(PanelScreen& k);
void scan_directory(PanelScreen& k);

// The scan in two steps, for the first frame of a long directory: the first
// page (and its preview row) now, the rest of the table at finish_scan, which
// must come before anything reads the table past that page or acts on it.
// finish_scan does nothing when no scan is open.
void scan_first_page(PanelScreen& k);
void finish_scan(PanelScreen& k);

}  // namespace kob
