/*
 * Turns a key into a command. Function keys pick a row from one of two tables, by the ctrl_set
 * flag, while Enter acts on the kind of entry selected. Neither path reads the directory again
 * itself: they set k.loop.rescan, and the main loop does the scan afterwards.
 */
#include "commands/attribute_commands.h"
#include "commands/file_commands.h"
#include "commands/file_time.h"
#include "commands/list_file.h"
#include "commands/shell_launch.h"
#include "info/disk_info.h"
#include "info/help.h"
#include "loop/loop_steps.h"
#include "panel/entry_check.h"
#include "panel/selection.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "viewer/viewer.h"

namespace kob {
namespace {

constexpr int kDriveKey = 1, kPrintKey = 8;  // F2 and F9 of the normal set

// One function key of one set: the command, whether it asks in the dialog
// first, and whether it acts on the selected entry.
struct Binding {
  void (*command)(LoopScreen&);
  bool dialog;
  bool on_entry;
};

// A command of a lower folder, given its part of the loop's context.
template <auto command>
void run(LoopScreen& k) {
  // The call converts LoopScreen to whatever base the command takes, so commands with different
  // parameters fit one pointer type. A result is dropped here, which is why printing has its own
  // wrapper.
  command(k);
}

void print_and_rescan(LoopScreen& k) {
  if (print_cmd(k)) k.loop.rescan = 1;
}

constexpr Binding kNormalSet[10] = {
    {run<show_help>, false, false},   {run<change_drive_cmd>, true, false}, {run<rename_cmd>, true, true},
    {run<delete_cmd>, true, true},    {run<mkdir_cmd>, true, false},        {run<rmdir_cmd>, true, true},
    {run<copy_cmd>, true, true},      {run<show_disk_info>, true, false},   {print_and_rescan, true, true},
    {run<shell_prompt>, true, false},
};

constexpr Binding kCtrlSet[10] = {
    {run<archive_cmd>, false, true},   {run<unarchive_cmd>, false, true}, {run<hide_cmd>, false, true},
    {run<unhide_cmd>, false, true},    {run<protect_cmd>, false, true},   {run<unprotect_cmd>, false, true},
    {run<system_cmd>, false, true},    {run<unsystem_cmd>, false, true},  {run<save_list_file>, true, false},
    {run<edit_file_time>, true, true},
};

// These three tests recognise an entry by fixed characters of its listing text, so a change to
// that text's layout must be matched here.
bool is_root_entry(const FileEntry& e) {
  return e.attr_text[0] == 'C' && e.attr_text[2] == '\\' && e.name[5] == 'R';
}
bool is_parent_entry(const FileEntry& e) {
  return e.attr_text[0] == ' ' && e.attr_text[3] == '.' && e.name[5] == 'D';
}
bool is_directory(const FileEntry& e) { return e.attr_text[0] == '<' && e.attr_text[1] == 'D'; }

// Both rows are cleared because run_cycle saved the old row just before. The scan is only
// requested, so a path that points into the file table stays valid during change_dir.
void change_into(LoopScreen& k, const char* path) {
  k.panel.cursor_row = 0;
  change_dir(k, path);
  k.loop.rescan = 1;
  k.panel.saved_row = 0;
}

}  // namespace

void dispatch_function_key(LoopScreen& k, i16& key) {
  using namespace key_code;
  if (key < kF1 || key > kF10 || (key & 0xFF) != 0) return;
  // Function keys lie 256 apart: F3 is 512 above F1, so n is 2 and the normal set gives
  // rename_cmd.
  int n = (key - kF1) >> 8;
  const Binding& b = (k.loop.ctrl_set == 1 ? kCtrlSet : kNormalSet)[n];
  bool runs = !b.on_entry || selection_in_listing(k.panel);
  if (runs) {
    if (b.dialog) open_dialog(k);
    b.command(k);
  }
  if (k.loop.ctrl_set != 1 && n == kPrintKey) {
    // Printing leaves its own window; the full-screen window below is skipped.
    key = 0;
  } else if (runs) {
    // A command that ran asks for a rescan whether or not it changed a file.
    k.loop.rescan = 1;
    if (k.loop.ctrl_set != 1 && n == kDriveKey) k.panel.saved_row = 0;
  }
  if (key >= kF1 && key <= kF10) set_window(k, 1, 1, 80, 25);
}

void enter_selected(LoopScreen& k) {
  beep(k, 20, 4);
  // This check must come before the table is indexed, as cursor_index can be -1 in an empty
  // listing.
  if (!selection_in_listing(k.panel)) return;
  const FileEntry& e = k.panel.file_table[k.panel.cursor_index];
  if (is_root_entry(e)) {
    change_into(k, "\\");
  } else if (is_parent_entry(e)) {
    change_into(k, "..");
  } else if (is_directory(e)) {
    if (entry_unchanged(k, e, false)) {
      change_into(k, e.name);
    } else {
      // The entry no longer passes the check, so the listing is refreshed and the current
      // directory stays.
      k.loop.rescan = 1;
    }
  } else {
    if (launch_entry(k)) k.loop.rescan = 1;
  }
}

}  // namespace kob
