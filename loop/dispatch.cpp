#include "commands/attribute_commands.h"
#include "commands/dialog.h"
#include "commands/file_commands.h"
#include "commands/file_time.h"
#include "commands/list_file.h"
#include "commands/shell_launch.h"
#include "info/disk_info.h"
#include "info/help.h"
#include "loop/loop_steps.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "viewer/viewer.h"

namespace kob {
namespace {

// One function key of one set: the command, whether it asks in the dialog
// first, and whether it acts on the selected entry.
struct Binding {
  void (*command)(Kob&);
  bool dialog;
  bool on_entry;
};

void print_and_rescan(Kob& k) {
  if (print_cmd(k)) k.loop.rescan = 1;
}

constexpr Binding kNormalSet[10] = {
    {show_help, false, false},        {change_drive_cmd, true, false}, {rename_cmd, true, true},
    {delete_cmd, true, true},         {mkdir_cmd, true, false},        {rmdir_cmd, true, true},
    {copy_cmd, true, true},           {show_disk_info, true, false},   {print_and_rescan, true, true},
    {shell_prompt, true, false},
};

constexpr Binding kCtrlSet[10] = {
    {archive_cmd, false, true},    {unarchive_cmd, false, true},   {hide_cmd, false, true},
    {unhide_cmd, false, true},     {protect_cmd, false, true},     {unprotect_cmd, false, true},
    {system_cmd, false, true},     {unsystem_cmd, false, true},    {save_list_file, true, false},
    {edit_file_time, true, true},
};

bool is_root_entry(const FileEntry& e) {
  return e.attr_text[0] == 'C' && e.attr_text[2] == '\\' && e.name[5] == 'R';
}
bool is_parent_entry(const FileEntry& e) {
  return e.attr_text[0] == ' ' && e.attr_text[3] == '.' && e.name[5] == 'D';
}
bool is_directory(const FileEntry& e) { return e.attr_text[0] == '<' && e.attr_text[1] == 'D'; }

void change_into(Kob& k, const char* path) {
  k.panel.cursor_row = 0;
  change_dir(k, path);
  k.loop.rescan = 1;
  k.panel.saved_row = 0;
}

}  // namespace

// An empty table, or a selection that a rescan left past the last entry,
// names no entry: what acts on the selection then acts on nothing.
bool selection_in_listing(const Kob& k) {
  return k.panel.cursor_index >= 0 && k.panel.cursor_index < k.panel.file_count;
}

void dispatch_function_key(Kob& k, i16& key) {
  using namespace key_code;
  if (key < kF1 || key > kF10 || (key & 0xFF) != 0) return;
  int n = (key - kF1) >> 8;
  const Binding& b = (k.ctrl_set == 1 ? kCtrlSet : kNormalSet)[n];
  bool runs = !b.on_entry || selection_in_listing(k);
  if (runs) {
    if (b.dialog) open_dialog(k);
    b.command(k);
  }
  if (k.ctrl_set != 1 && n == 8) {
    // Printing leaves its own window; the full-screen window below is skipped.
    key = 0;
  } else if (runs) {
    k.loop.rescan = 1;
    if (k.ctrl_set != 1 && n == 1) k.panel.saved_row = 0;
  }
  if (key >= kF1 && key <= kF10) set_window(k, 1, 1, 80, 25);
}

void enter_selected(Kob& k) {
  beep(k, 20, 4);
  if (!selection_in_listing(k)) return;
  const FileEntry& e = k.panel.file_table[k.panel.cursor_index];
  if (is_root_entry(e)) {
    change_into(k, "\\");
  } else if (is_parent_entry(e)) {
    change_into(k, "..");
  } else if (is_directory(e)) {
    change_into(k, e.name);
  } else {
    launch_entry(k);
  }
}

}  // namespace kob
