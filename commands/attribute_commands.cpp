#include "commands/attribute_commands.h"

#include "commands/acted_entry.h"
#include "panel/entry_check.h"
#include "platform/dos.h"

namespace kob {
namespace {

// One attribute command: when place `place` (1-based) of the entry's attribute
// text is `mark` (or is not, as `when_marked` says), the value read plus
// `delta` is written. A failed read gives no value to compute from.
const FileEntry* flip(PanelScreen& k, int place, char mark, bool when_marked, int delta) {
  const FileEntry* e = acted_entry(k.panel);
  if (!e || !entry_unchanged(k, *e, false)) return nullptr;
  const int value = get_attributes(k, e->name);
  const bool marked = e->attr_text[place - 1] == mark;
  if (marked == when_marked && value != -1) set_attributes(k, e->name, value + delta);
  return e;
}

}  // namespace

void archive_cmd(PanelScreen& k) { flip(k, 5, 'A', false, +32); }
void unarchive_cmd(PanelScreen& k) { flip(k, 5, 'A', true, -32); }

void hide_cmd(PanelScreen& k) {
  // A directory's value always holds the directory bit, which DOS refuses:
  // only the plain value 2 hides it.
  if (const FileEntry* e = flip(k, 2, 'H', false, +2); e && e->attr_text[0] == '<')
    set_attributes(k, e->name, 2);
}

void unhide_cmd(PanelScreen& k) {
  if (const FileEntry* e = flip(k, 2, 'H', true, -2); e && e->attr_text[3] == 'H')
    set_attributes(k, e->name, 0);
}

void protect_cmd(PanelScreen& k) { flip(k, 4, 'R', false, +1); }
void unprotect_cmd(PanelScreen& k) { flip(k, 4, 'R', true, -1); }
void system_cmd(PanelScreen& k) { flip(k, 3, 'S', false, +4); }
void unsystem_cmd(PanelScreen& k) { flip(k, 3, 'S', true, -4); }

}  // namespace kob
