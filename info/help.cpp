#include "info/help.h"

#include "panel/list_view.h"
#include "platform/console.h"
#include "platform/screen_sync.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace kob {
namespace {

struct PageLine {
  i16 row;
  const char* text;
};

const PageLine kKeyLines[] = {
    {3, "F1  HELP    THIS MENU.    | F1  ARCHIVE    ....A   "},
    {4, "F2  DRIVE   CHANGE DRIVE. | F2  UNARCH     .....   "},
    {5, "F3  RENAME  RENAME FILES. | F3  HIDE       .H...   "},
    {6, "F4  DELETE  DELETE FILES. | F4  UNHIDE     .....   "},
    {7, "F5  MKDIR   MAKE DIR.     | F5  PROTECT    ...P.   "},
    {8, "F6  RMDIR   REMOVE DIR.   | F6  UNPROTECT  .....   "},
    {9, "F7  COPY    COPY FILES.   | F7  SYSTEM     ..S..   "},
    {10, "F8  DISK    INFO.         | F8  UNSYSTEM   .....   "},
    {11, "F9  PRINT   PRINT FILES   | F9  SAVE DIR   LIST.DIR"},
    {12, "F10 OSHELL  STAY RESIDENT.| F10 CHANGE DATE/TIME.  "},
    {14, "Right SHIFT Mem dir ,Left SHIFT  change dir."},
    {15, "CAP LOCK Mouse on/off,Button right=ENTER left=<ESC>"},
    {16, "ALT Switch color,  ESC Return to dos."},
    {17, "ENTER Execute file or view file"},
};

void text_at(Screen& k, int col, int row, const char* text) {
  move_cursor(k, col, row);
  console_puts(k, text);
}

void draw_page(Screen& k) {
  set_colors(k, 9, 0);
  set_list_window(k);
  clear_window(k);
  set_colors(k, 14, 0);
  text_at(k, 2, 1, "                 * * * H E L P * * *");
  set_colors(k, 12, 0);
  text_at(k, 2, 2, "                  CTRL SWITCH MENU");
  set_colors(k, 9, 0);
  for (const PageLine& l : kKeyLines) text_at(k, 2, l.row, l.text);
  move_cursor(k, 11, 18);
  console_print(k, "Move %c %c %c %c", 24, 25, 26, 27);
  set_colors(k, 13, 0);
  text_at(k, 19, 20, "KOB Version 3.0");
  text_at(k, 21, 21, "PROPRAM BY");
}

void draw_initials(Screen& k, i16 drift) {
  set_colors(k, 1 + random_below(k, 10), 0);
  text_at(k, drift + 33, 21, " R ");
  set_colors(k, 1 + random_below(k, 15), 0);
  text_at(k, drift + 35, 21, " W ");
  set_colors(k, 1 + random_below(k, 15), 0);
  text_at(k, drift + 37, 21, " T ");
}

// The initials swing to and fro, a beep at each end and faster after every
// beep, until a key comes or the 301st beep sets off the finale. The loop has
// no timer: the platform's poll in key_ready gives it its pace.
constexpr int kFlashMs = 50;

void animate(Screen& k) {
  i16 help_tick = 0, help_drift = 0, help_heading = 0, help_beeps = 0;
  for (;;) {
    if (key_ready(k)) return;
    ++help_tick;
    if (help_tick >= 100 - help_beeps) {
      help_tick = 0;
      if (help_heading == 0)
        ++help_drift;
      else if (help_heading == 1)
        --help_drift;
      if (help_drift >= 11 && help_heading == 0) {
        help_heading = 3;
        beep(k, 20 + random_below(k, 100), 1);
        ++help_beeps;
      }
      if (help_drift <= -2 && help_heading == 1) {
        help_heading = 0;
        beep(k, 100, 1);
        ++help_beeps;
      }
      if (help_heading == 3) help_heading = 1;
      if (help_beeps > 300) {
        // Each flash is shown for a moment, or the twenty would pass unseen
        // between two frames; a key cuts the finale short.
        for (int i = 0; i < 20; ++i) {
          set_colors(k, 15, random_below(k, 16));
          clear_window(k);
          hold_screen(k, kFlashMs);
        }
        return;
      }
    }
    draw_initials(k, help_drift);
  }
}

}  // namespace

void show_help(Screen& k) {
  draw_page(k);
  animate(k);
  wait_choice(k);
  clear_window(k);
  set_window(k, 1, 1, 80, 25);
}

}  // namespace kob
