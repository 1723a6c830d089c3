/*
 * Looks a listed name up again and compares file ids, so that another file under the same name is
 * noticed before the caller acts on it.
 */
#include "panel/entry_check.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace kob {

bool entry_unchanged(PanelScreen& k, const FileEntry& e, bool dialog_open) {
  FileId now;
  // A failed lookup and a different id both count as changed.
  if (file_id(k, e.name, now) == 0 && now == e.id) return true;
  beep(k, 100, 4);
  if (dialog_open) {
    clear_window(k);
  } else {
    open_dialog(k);
  }
  dialog_line(k, 1, "File not found");
  dialog_line(k, 3, "<ESC> EXIT.");
  wait_choice(k);
  // A dialog that the caller had open stays open for the caller to close.
  if (!dialog_open) close_dialog(k);
  return false;
}

}  // namespace kob
