#pragma once
#include "panel/panel_state.h"

namespace kob {

// Whether the entry's name still means the host file the scan listed. When it
// does not, nothing may act on it: "File not found" shows in the dialog (one
// is opened for it when none is open) until a key, and the caller has the
// list read again.
bool entry_unchanged(PanelScreen& k, const FileEntry& e, bool dialog_open);

}  // namespace kob
