#include "commands/file_commands.h"

#include <cstdio>

#include "app/screen_setup.h"
#include "commands/dialog.h"
#include "commands/selection.h"
#include "loop/main_screen.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/text_input.h"

namespace kob {
namespace {

// Lines 2 and 3 of a question; line 1 is the caller's.
void answers(Kob& k, const char* confirm) {
  move_cursor(k, 1, 2);
  console_puts(k, "<ESC> Exit.");
  move_cursor(k, 1, 3);
  console_puts(k, confirm);
}

void ask_new_name(Kob& k, const char* title) {
  clear_window(k);
  move_cursor(k, 1, 1);
  console_puts(k, title);
  move_cursor(k, 1, 2);
}

}  // namespace

void change_drive_cmd(Kob& k) {
  const int current = get_drive(k);
  console_puts(k, "\n  DRIVE A:,B:,C...:");
  int key = read_key(k);
  // An extended key is one key: its scan code must not reach the command loop.
  if (key == 0) {
    read_key(k);
  } else if (key >= 'a' && key <= 'z') {
    key -= 'a' - 'A';
  }
  const int drive = (key >= 'A' && key <= 'Y') ? key - 'A' : current;
  set_drive(k, drive);
  close_dialog(k);
}

void rename_cmd(Kob& k) {
  const FileEntry* e = acted_entry(k);
  if (e) {
    beep(k, 100, 4);
    set_cursor_shape(k, 2);
    move_cursor(k, 1, 1);
    console_print(k, "RENAME [%s] ?", e->name);
    answers(k, "<ENTER> RENAME file.");
    if (wait_choice(k) == 13) {
      char new_name[31];
      ask_new_name(k, " * * New name * *");
      stream_gets(k, new_name, sizeof new_name);
      rename_file(k, e->name, new_name);
    }
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void delete_cmd(Kob& k) {
  const FileEntry* e = acted_entry(k);
  if (e) {
    beep(k, 100, 4);
    move_cursor(k, 1, 1);
    console_print(k, "DELETE [%s] ?", e->name);
    answers(k, "<ENTER> DELETE File.");
    if (wait_choice(k) == 13) delete_file(k, e->name);
  }
  close_dialog(k);
}

void mkdir_cmd(Kob& k) {
  beep(k, 100, 4);
  set_cursor_shape(k, 2);
  move_cursor(k, 1, 1);
  console_puts(k, "MAKE DIR ?");
  answers(k, "<ENTER> MAKE DIR.");
  if (wait_choice(k) == 13) {
    char name[31];
    ask_new_name(k, " * * New name * *");
    read_line(k, name, 30);
    make_dir(k, name);
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void rmdir_cmd(Kob& k) {
  const FileEntry* e = acted_entry(k);
  if (e) {
    beep(k, 100, 4);
    set_cursor_shape(k, 2);
    move_cursor(k, 1, 1);
    console_print(k, "DELETE [%s] ?", e->name);
    answers(k, "<ENTER> DELETE file.");
    if (wait_choice(k) == 13) remove_dir(k, e->name);
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
}

void copy_cmd(Kob& k) {
  const FileEntry* e = acted_entry(k);
  if (e) {
    beep(k, 100, 4);
    set_cursor_shape(k, 2);
    move_cursor(k, 1, 1);
    console_print(k, "COPY [%s] ?", e->name);
    answers(k, "<ENTER> COPY file.");
    if (wait_choice(k) == 13) {
      char destination[14];
      char line[32];
      ask_new_name(k, " * * WHERE * *");
      read_line(k, destination, 13);
      snprintf(line, sizeof line, "COPY %s %s", e->name, destination);
      run_command(k, line);
      clear_window(k);
      move_cursor(k, 1, 2);
    }
  }
  close_dialog(k);
  set_cursor_shape(k, 0);
  set_window(k, 1, 3, 80, 25);
  clear_window(k);
  draw_main_screen(k);
}

}  // namespace kob
