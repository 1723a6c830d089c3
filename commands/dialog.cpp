/*
 * Shows a small box over the screen and waits for an answer. open_dialog saves what lies beneath,
 * dialog_line writes into the window it sets, and close_dialog restores the saved rectangle, so it
 * must follow an open_dialog.
 */
#include "commands/dialog.h"

#include "loop/mouse.h"
#include "platform/console.h"
#include "ui/draw.h"

namespace kob {
namespace {

// One cell beyond the frame (31 to 59, 11 to 15) on each side; save and restore must use the same
// rectangle.
constexpr int kSaveLeft = 30, kSaveTop = 10, kSaveRight = 60, kSaveBottom = 16;

}  // namespace

void open_dialog(Kob& k) {
  save_rect(k, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom, k.dialog.dialog_save);
  draw_frame(k, 31, 11, 59, 15, 140, 0, 0);
  set_window(k, 33, 13, 59, 15);
  set_colors(k, k.color_scheme.dialog_color.fg, k.color_scheme.dialog_color.bg);
  clear_window(k);
}

int wait_choice(Kob& k) {
  const bool mouse = k.mouse.mouse_enabled == 1;
  if (mouse) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, 1);
  int key = 0;
  bool done = false;
  while (!done) {
    // read_key runs only when a key is waiting, so the mouse still gets its turn in each pass.
    if (key_ready(k)) key = read_key(k);
    if (key == 27 || key == 13 || key == 32) done = true;
    if (mouse) {
      mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, 5);
      // A button found in this pass outranks a key read in it.
      switch (k.mouse.mouse_x) {
        // After this call mouse_x is taken as a button code, not a column: 1, 2 and 3 answer as
        // Escape, Enter and Space.
        case 1: key = 27; done = true; break;
        case 2: key = 13; done = true; break;
        case 3: key = 32; done = true; break;
        default: break;
      }
    }
  }
  if (mouse) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, 2);
  return key;
}

void close_dialog(Kob& k) {
  restore_rect(k, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom, k.dialog.dialog_save);
}

void dialog_line(Kob& k, int line, const char* text) {
  move_cursor(k, 1, line);
  console_puts(k, text);
}

}  // namespace kob
