/*
 * Paints the standing parts of the command loop's screen: key labels at the left, title and status
 * rows, three frames and the mouse panel. draw_main_screen does it all in one pass, reading
 * colours from the colour scheme and values from the panel, loop, mouse and app state; two of its
 * texts can also be repainted alone. put_text_direct is given its attribute, while console_print
 * and console_puts rely on the colours set before them, so the use_colors calls must keep their
 * places.
 */
#include "loop/main_screen.h"

#include "panel/dir_name.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/colors.h"
#include "ui/draw.h"

namespace kob {
namespace {

struct KeyLabel {
  const char* number;
  const char* normal;
  const char* ctrl;
};

// Label n stands at row 2n + 2; every text overwrites the other set's in the same cells.
constexpr KeyLabel kKeyLabels[10] = {
    {"F1", " HELP    ", " ARCHIVE "},  {"F2", " DRIVE   ", " UNARCH  "},
    {"F3", " RENAME  ", " HIDE    "},  {"F4", " DELETE  ", " UNHIDE  "},
    {"F5", " MKDIR   ", " PROTECT "},  {"F6", " RMDIR   ", " UNPRO   "},
    {"F7", " COPY    ", " SYS     "},  {"F8", " DISK    ", " UNSYS   "},
    {"F9", " PRINT   ", " SAVE DIR "}, {"F10", " SHELL    ", " DATE/TIME"},
};

struct PanelText {
  int row;
  const char* text;
};

constexpr PanelText kMouseTexts[] = {
    {9, "Home"}, {10, "End "}, {11, "PgUp "}, {12, "PgDn "}, {14, "Enter"}, {22, "Exit "},
};

// F1 lands on row 4 and F10 on row 22, which leaves row 24 for the CTRL line. Only a ctrl_set of
// exactly 1 picks the second set of labels.
void draw_key_panel(LoopScreen& k) {
  int keys = pair_attr(k.color_scheme.keys_color);
  for (int n = 0; n < 10; ++n) put_text_direct(k, 3, 2 * (n + 1) + 2, keys, kKeyLabels[n].number);
  put_text_direct(k, 3, 24, keys, "CTRL");
  put_text_direct(k, 8, 24, pair_attr(k.color_scheme.label_color), "SWITCH  ");
  for (int n = 0; n < 10; ++n)
    put_text_direct(k, 6, 2 * (n + 1) + 2, keys, k.loop.ctrl_set == 1 ? kKeyLabels[n].ctrl : kKeyLabels[n].normal);
}

void draw_mouse_panel(LoopScreen& k) {
  int label = pair_attr(k.color_scheme.label_color);
  put_text_direct(k, 74, 4, label, "MOUSE");
  put_cell(k, 75, 5, 24);
  put_cell(k, 75, 6, 25);
  for (const PanelText& t : kMouseTexts) put_text_direct(k, 74, t.row, label, t.text);
  move_cursor(k, 75, 18);
  console_puts(k, k.mouse.mouse_cursor_on != 0 ? "ON " : "OFF");
}

}  // namespace

// The number counts from 1 over the whole table: page_top 20 and cursor_row 3 show No:24. The
// trailing blanks cover what a longer text left behind.
void print_status_text(LoopScreen& k) {
  const Panel& p = k.panel;
  move_cursor(k, 24, 2);
  use_colors(k, k.color_scheme.status_color);
  console_print(k, "No:%d   DIR:%10s   Files:%3d   ", p.cursor_row + p.page_top + 1, p.current_dir, p.file_count);
}

// Sets no colours, so the caller must. The buffer limits the path to 65 characters, and
// clear_to_eol removes the rest of a longer one.
void print_shift_text(LoopScreen& k) {
  move_cursor(k, 45, 1);
  char shown[sizeof k.panel.current_dir];
  fitting_dir_name(k.app.memo_dir, shown, sizeof shown);
  console_print(k, "SHIFT [%c][%c] %s", 26, 27, shown);
  clear_to_eol(k);
}

void draw_main_screen(LoopScreen& k) {
  const ColorScheme& cs = k.color_scheme;
  set_window(k, 1, 1, 80, 25);
  use_colors(k, cs.keys_color);
  draw_key_panel(k);

  // A window of one row confines each clear to that row; the full window must be back before the
  // frames are drawn.
  set_window(k, 1, 1, 80, 1);
  use_colors(k, cs.title_color);
  clear_window(k);
  set_window(k, 1, 2, 80, 2);
  use_colors(k, cs.status_color);
  clear_window(k);
  set_window(k, 1, 1, 80, 25);

  draw_frame(k, 1, 2, 15, 25, 9, 0, 0);
  draw_frame(k, 17, 2, 71, 25, 9, 0, 0);
  draw_frame(k, 72, 2, 79, 25, 9, 0, 0);

  print_status_text(k);
  move_cursor(k, 30, 1);
  // Needed again because print_status_text leaves its own colours set; the shift text uses these
  // too.
  use_colors(k, cs.title_color);
  console_print(k, "Mem:%d K ", memory_kb(k));
  print_shift_text(k);

  // For the ON or OFF in the mouse panel, which is printed without an attribute of its own.
  use_colors(k, cs.label_color);
  draw_mouse_panel(k);
}

}  // namespace kob
