/*
 * Accepts an index only within the filled part of the table.
 */
#include "panel/selection.h"

namespace kob {

bool selection_in_listing(const Panel& p) { return p.cursor_index >= 0 && p.cursor_index < p.file_count; }

}  // namespace kob
