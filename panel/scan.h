/*
 * Refills the panel's file table from the current directory, or empties it.
 */
#pragma once
#include "panel/panel_state.h"

namespace kob {

void clear_table(PanelScreen& k);
void scan_directory(PanelScreen& k);

}  // namespace kob
