/*
 * Each command adds or subtracts one attribute bit on the selected entry, and does nothing if that
 * entry fails its checks.
 */
#pragma once
#include "panel/panel_state.h"

namespace kob {

void archive_cmd(PanelScreen& k);
void unarchive_cmd(PanelScreen& k);
void hide_cmd(PanelScreen& k);
void unhide_cmd(PanelScreen& k);
void protect_cmd(PanelScreen& k);
void unprotect_cmd(PanelScreen& k);
void system_cmd(PanelScreen& k);
void unsystem_cmd(PanelScreen& k);

}  // namespace kob
