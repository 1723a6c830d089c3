// The command shell and the launch of the selected entry.
#include "commands/shell_launch.h"

#include <cstring>

#include "panel/entry_check.h"
#include "panel/selection.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/key_codes.h"
#include "ui/screen_setup.h"
#include "ui/text_input.h"
#include "viewer/viewer.h"

namespace kob {
namespace {

using namespace key_code;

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

Launch ask_batch(ViewerScreen& k) {
  open_dialog(k);
  beep(k, 100, 4);
  move_cursor(k, 1, 1);
  console_print(k, "<ENTER> EXECUTE");
  dialog_line(k, 2, "<SPACE> VIEW.");
  dialog_line(k, 3, "<ESC> EXIT.");
  const int answer = wait_choice(k);
  close_dialog(k);
  set_window(k, 1, 1, 80, 25);
  if (answer == kEnter) return Launch::Run;
  if (answer == kSpace) return Launch::View;
  return Launch::Nothing;
}

void run_entry(ViewerScreen& k, const char* name) {
  set_cursor_shape(k, 1);
  set_colors(k, 7, 0);
  clear_window(k);
  run_command(k, name);
  // Any key returns; what the program left on the screen stays until then.
  if (!command_awaited_key(k)) read_key(k);
  screen_init(k);
  k.draw_main_screen();
}

}  // namespace

void shell_prompt(ViewerScreen& k) {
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
  k.draw_main_screen();
}

bool launch_entry(ViewerScreen& k) {
  if (!selection_in_listing(k.panel)) return false;
  // A copy: the viewer and the screen set-up may change the table under us.
  char name[13];
  memcpy(name, k.panel.file_table[k.panel.cursor_index].name, sizeof name);
  name[12] = 0;
  if (!entry_unchanged(k, k.panel.file_table[k.panel.cursor_index], false)) return true;  // read the list again
  Launch d = decide(name);
  if (d == Launch::Ask) d = ask_batch(k);
  switch (d) {
    case Launch::View:
      view_file(k);
      k.draw_main_screen();
      return true;
    case Launch::Run:
      run_entry(k, name);
      return true;
    default:
      return false;
  }
}

}  // namespace kob
