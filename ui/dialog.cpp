/*
 * Opens a framed window over the screen, waits for one of three answers by key or mouse button,
 * and puts the covered cells back. Opening must come before closing, and dialogs cannot nest,
 * because the Screen holds a single save buffer.
 */
#include "ui/dialog.h"

#include "platform/console.h"
#include "ui/draw.h"
#include "ui/key_codes.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace kob {
namespace {

using namespace key_code;

// 31 columns by 7 rows at two bytes a cell make 434, exactly the size of dialog_save.
constexpr int kSaveLeft = 30, kSaveTop = 10, kSaveRight = 60, kSaveBottom = 16;

}  // namespace

void open_dialog(Screen& k) {
  save_rect(k, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom, k.dialog.dialog_save);
  draw_frame(k, 31, 11, 59, 15, 140, 0, 0);
  set_window(k, 33, 13, 59, 15);
  set_colors(k, k.color_scheme.dialog_color.fg, k.color_scheme.dialog_color.bg);
  clear_window(k);
}

int wait_choice(Screen& k) {
  const bool mouse = k.mouse.mouse_enabled == 1;
  if (mouse) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseShow);
  int key = 0;
  bool done = false;
  while (!done) {
    if (key_ready(k)) key = read_key(k);
    if (key == kEsc || key == kEnter || key == kSpace) done = true;
    if (mouse) {
      // The query overwrites mouse_x with a button number, so it is no position here.
      mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseButtons);
      // A button found in this pass outranks a key read in it.
      switch (k.mouse.mouse_x) {
        case 1: key = kEsc; done = true; break;
        case 2: key = kEnter; done = true; break;
        case 3: key = kSpace; done = true; break;
        default: break;
      }
    }
  }
  if (mouse) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseHide);
  return key;
}

void close_dialog(Screen& k) {
  restore_rect(k, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom, k.dialog.dialog_save);
}

void dialog_line(Platform& pf, int line, const char* text) {
  move_cursor(pf, 1, line);
  console_puts(pf, text);
}

}  // namespace kob
