// The command shell and the launch of the selected entry.
#include "commands/shell_launch.h"

#include <cstring>

#include "app/screen_setup.h"
#include "commands/dialog.h"
#include "loop/main_screen.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/text_input.h"
#include "viewer/viewer.h"

namespace kob {
namespace {

enum class Launch { Nothing, View, Ask, Run };

// The last dot whose extension matches decides; names come upper-cased.
Launch decide(const char* name) {
  Launch d = Launch::View;
  for (const char* p = name; *p; ++p) {
    if (*p != '.') continue;
    if (!strncmp(p + 1, "EXE", 3) || !strncmp(p + 1, "COM", 3)) d = Launch::Run;
    else if (!strncmp(p + 1, "BAT", 3)) d = Launch::Ask;
  }
  return d;
}

Launch ask_batch(Kob& k) {
  open_dialog(k);
  beep(k, 100, 4);
  move_cursor(k, 1, 1);
  console_print(k, "<ENTER> EXECUTE");
  dialog_line(k, 2, "<SPACE> VIEW.");
  dialog_line(k, 3, "<ESC> EXIT.");
  const int answer = wait_choice(k);
  close_dialog(k);
  set_window(k, 1, 1, 80, 25);
  if (answer == 13) return Launch::Run;
  if (answer == 32) return Launch::View;
  return Launch::Nothing;
}

void run_entry(Kob& k, const char* name) {
  set_cursor_shape(k, 1);
  set_colors(k, 7, 0);
  clear_window(k);
  run_command(k, name);
  // Any key returns; what the program left on the screen stays until then.
  read_key(k);
  screen_init(k);
  draw_main_screen(k);
}

}  // namespace

void shell_prompt(Kob& k) {
  beep(k, 100, 4);
  dialog_line(k, 1, "RETURN TO DOS ?");
  dialog_line(k, 2, "Type 'No' to stay.");
  dialog_line(k, 3, "<ENTER> DOS SHELL.");
  char answer[14] = {};
  read_line(k, answer, 2);
  close_dialog(k);
  set_window(k, 1, 1, 80, 25);
  if (answer[0] != 0) return;
  set_colors(k, 12, 0);
  clear_window(k);
  set_cursor_shape(k, 1);
  console_puts(k, "Type Exit to Return !\n");
  run_command(k, "");
  screen_init(k);
  set_window(k, 1, 1, 80, 25);
  clear_window(k);
  draw_main_screen(k);
}

void launch_entry(Kob& k) {
  if (k.panel.cursor_index < 0 || k.panel.cursor_index >= k.panel.file_count) return;
  // A copy: the viewer and the screen set-up may change the table under us.
  char name[13];
  memcpy(name, k.panel.file_table[k.panel.cursor_index].name, sizeof name);
  name[12] = 0;
  Launch d = decide(name);
  if (d == Launch::Ask) d = ask_batch(k);
  switch (d) {
    case Launch::View:
      view_file(k);
      draw_main_screen(k);
      k.loop.rescan = 1;
      break;
    case Launch::Run:
      run_entry(k, name);
      k.loop.rescan = 1;
      break;
    default:
      break;
  }
}

}  // namespace kob
