#pragma once
#include "panel/panel_state.h"

namespace kob {

// An empty table, or a selection that a rescan left past the last entry,
// names no entry: what acts on the selection then acts on nothing.
bool selection_in_listing(const Panel& p);

}  // namespace kob
