/*
 * Finds the table entry under the cursor, or null when the index is out of range or the row names
 * no file.
 */
#include "commands/selection.h"

#include <cstring>

namespace kob {

const FileEntry* acted_entry(Kob& k) {
  const Panel& p = k.panel;
  if (p.cursor_index < 0 || p.cursor_index >= p.file_count || p.file_count > Panel::kTableSize) return nullptr;
  const FileEntry& e = p.file_table[p.cursor_index];
  if (e.name[0] == 0 || !strcmp(e.name, "_____ROOT") || !strcmp(e.name, "_____DOWN")) return nullptr;
  return &e;
}

}  // namespace kob
