/*
 * Offers to write the panel's listing to a file.
 */
#pragma once
#include "panel/panel_state.h"

namespace kob {

void save_list_file(PanelScreen& k);

}  // namespace kob
