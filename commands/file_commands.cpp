#include "commands/file_commands.h"

#include <cstdio>

#include "commands/acted_entry.h"
#include "panel/entry_check.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/key_codes.h"
#include "ui/screen_setup.h"
#include "ui/text_input.h"

namespace kob {
namespace {

// The pattern of the confirmed commands: the tone, the block cursor where the
// command shows one, the question (with the entry's name in brackets when
// there is one) and its answers, then the wait. True when Enter confirms.
bool confirmed(PanelScreen& k, bool block_cursor, const char* question, const char* name, const char* confirm) {
  beep(k, 100, 4);
  if (block_cursor) set_cursor_shape(k, 2);
  move_cursor(k, 1, 1);
  if (name)
    console_print(k, "%s [%s] ?", question, name);
  else
    console_puts(k, question);
  dialog_line(k, 2, "<ESC> Exit.");
  dialog_line(k, 3, confirm);
  // Space counts as a refusal, just as Esc does.
  return wait_choice(k) == key_code::kEnter;
}

void ask_new_name(PanelScreen& k, const char* title) {
  clear_window(k);
  dialog_line(k, 1, title);
  move_cursor(k, 1, 2);
}

}  // namespace

void change_drive_cmd(PanelScreen& k) {
  const int current = get_drive(k);
  console_puts(k, "\n  DRIVE A:,B:,C...:");
  int key = read_key(k);
  // An extended key is one key: its scan code must not reach the command loop.
  if (key == 0) {
    read_key(k);
  } else if (key >= 'a' && key <= 'z') {
    key -= 'a' - 'A';
  }
  // 'c' has become 'C' and gives drive 2; a key outside the range sets the current drive again.
  const int drive = (key >= 'A' && key <= 'Y') ? key - 'A' : current;
  set_drive(k, drive);
  close_dialog(k);
}

// The special entries are asked about like any other; as their labels name
// nothing on disk, the action that follows the question then does nothing.
void rename_cmd(PanelScreen& k) {
  const FileEntry* asked = asked_entry(k.panel);
  const FileEntry* e = acted_entry(k.panel);
  if (asked && confirmed(k, true, "RENAME", asked->name, "<ENTER> RENAME file.")) {
    char new_name[31];
    ask_new_name(k, " * * New name * *");
    stream_gets(k, new_name, sizeof new_name);
    if (e && entry_unchanged(k, *e, true)) rename_file(k, e->name, new_name);
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void delete_cmd(PanelScreen& k) {
  const FileEntry* asked = asked_entry(k.panel);
  const FileEntry* e = acted_entry(k.panel);
  if (asked && confirmed(k, false, "DELETE", asked->name, "<ENTER> DELETE File.") && e && entry_unchanged(k, *e, true) &&
      delete_file(k, e->name) == kNoTrashEntry) {
    // The user asked for the Trash and there is none here: the file is not
    // deleted for good behind their back, and they are told so.
    clear_window(k);
    dialog_line(k, 1, "NO TRASH HERE: FILE KEPT.");
    dialog_line(k, 2, "<ESC> Exit.");
    wait_choice(k);
  }
  close_dialog(k);
}

void mkdir_cmd(PanelScreen& k) {
  if (confirmed(k, true, "MAKE DIR ?", nullptr, "<ENTER> MAKE DIR.")) {
    char name[31];
    ask_new_name(k, " * * New name * *");
    read_line(k, name, 30);
    make_dir(k, name);
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void rmdir_cmd(PanelScreen& k) {
  const FileEntry* asked = asked_entry(k.panel);
  const FileEntry* e = acted_entry(k.panel);
  if (asked && confirmed(k, true, "DELETE", asked->name, "<ENTER> DELETE file.") && e && entry_unchanged(k, *e, true))
    remove_dir(k, e->name);
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void copy_cmd(PanelScreen& k) {
  const FileEntry* asked = asked_entry(k.panel);
  const FileEntry* e = acted_entry(k.panel);
  if (asked && confirmed(k, true, "COPY", asked->name, "<ENTER> COPY file.")) {
    char destination[14];
    ask_new_name(k, " * * WHERE * *");
    read_line(k, destination, 13);
    if (e && entry_unchanged(k, *e, true)) {
      char line[32];
      snprintf(line, sizeof line, "COPY %s %s", e->name, destination);
      run_command(k, line);
    }
    clear_window(k);
    move_cursor(k, 1, 2);
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
  set_window(k, 1, 3, 80, 25);
  clear_window(k);
  k.draw_main_screen();
}

}  // namespace kob
