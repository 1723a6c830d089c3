/*
 * Turns the cursor position into a pointer into the panel's table, or null; the stricter lookup
 * filters the looser one's result.
 */
#include "commands/acted_entry.h"

#include <cstring>

#include "panel/selection.h"

namespace kob {

const FileEntry* asked_entry(const Panel& p) {
  // A count above kTableSize refuses even a cursor_index that would fit the table.
  if (!selection_in_listing(p) || p.file_count > Panel::kTableSize) return nullptr;
  const FileEntry& e = p.file_table[p.cursor_index];
  return e.name[0] == 0 ? nullptr : &e;
}

const FileEntry* acted_entry(const Panel& p) {
  const FileEntry* e = asked_entry(p);
  if (!e || !strcmp(e->name, "_____ROOT") || !strcmp(e->name, "_____DOWN")) return nullptr;
  return e;
}

}  // namespace kob
