/*
 * Turns the cursor index into an entry pointer or null. The bounds tests come first because the
 * entry is read right after them.
 */
#include "commands/acted_entry.h"

#include <cstring>

#include "panel/selection.h"

namespace kob {

const FileEntry* acted_entry(const Panel& p) {
  if (!selection_in_listing(p) || p.file_count > Panel::kTableSize) return nullptr;
  const FileEntry& e = p.file_table[p.cursor_index];
  if (e.name[0] == 0 || !strcmp(e.name, "_____ROOT") || !strcmp(e.name, "_____DOWN")) return nullptr;
  return &e;
}

}  // namespace kob
