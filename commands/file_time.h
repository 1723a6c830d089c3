/*
 * Shows and changes the date and time of the selected entry.
 */
#pragma once
#include "panel/panel_state.h"

namespace kob {

void edit_file_time(PanelScreen& k);

}  // namespace kob
