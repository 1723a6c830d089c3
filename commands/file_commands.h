/*
 * The panel's drive, rename, delete, directory and copy commands, which close the dialog
 * themselves.
 */
#pragma once
#include "panel/panel_state.h"

namespace kob {

void change_drive_cmd(PanelScreen& k);
void rename_cmd(PanelScreen& k);
void delete_cmd(PanelScreen& k);
void mkdir_cmd(PanelScreen& k);
void rmdir_cmd(PanelScreen& k);
void copy_cmd(PanelScreen& k);

}  // namespace kob
