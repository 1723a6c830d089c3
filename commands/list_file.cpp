#include "commands/list_file.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/key_codes.h"

namespace kob {
namespace {

// Writes the listing; false when the file could not be made or written whole.
bool write_list(PanelScreen& k) {
  Stream* s = open_stream(k, "list.DIR", "w");
  if (!s) return false;
  bool ok = true;
  const Panel& p = k.panel;
  for (int i = 0; i < p.file_count && i < Panel::kTableSize; ++i) {
    const FileEntry& e = p.file_table[i];
    if (stream_printf(k, s, "%3d  %15s  %20s  %10ld %6s\n", i + 1, p.current_dir, e.name, long(e.size),
                      e.attr_text) < 0)
      ok = false;
  }
  if (stream_printf(k, s, "\n\nFILES:%d\n", int(p.file_count)) < 0) ok = false;
  if (close_stream(k, s) != 0) ok = false;
  return ok;
}

}  // namespace

void save_list_file(PanelScreen& k) {
  beep(k, 100, 4);
  dialog_line(k, 1, "CREATE List.dir ?");
  dialog_line(k, 2, "<ENTER> SAVE.");
  dialog_line(k, 3, "<ESC> EXIT.");
  if (wait_choice(k) == key_code::kEnter && !write_list(k)) {
    // A list that was not written must not pass for one that was.
    beep(k, 100, 4);
    clear_window(k);
    dialog_line(k, 1, "List.dir NOT WRITTEN !");
    dialog_line(k, 3, "<ESC> EXIT.");
    wait_choice(k);
  }
  close_dialog(k);
}

}  // namespace kob
