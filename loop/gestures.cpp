#include <cstring>

#include "loop/loop_steps.h"
#include "loop/main_screen.h"
#include "panel/dir_name.h"
#include "panel/list_view.h"
#include "panel/scan.h"
#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/colors.h"
#include "ui/draw.h"
#include "ui/mouse.h"

namespace kob {
namespace {

using namespace shift_bit;

// Filled by position, so the pairs must stay in the field order of ColorScheme.
constexpr ColorScheme kPresets[2] = {
    // A: the start scheme but for the bar.
    {{12, 0}, {10, 0}, {12, 1}, {11, 0}, {13, 0}, {12, 14}, {15, 0}},
    // B
    {{15, 0}, {15, 0}, {0, 15}, {15, 0}, {15, 0}, {16, 15}, {15, 0}},
};

void memorize(LoopScreen& k) {
  beep(k, 100, 10);
  // The whole path, to go back to: the panel may show it shortened.
  std::strncpy(k.app.memo_dir, whole_current_dir(k.panel), sizeof k.app.memo_dir - 1);
  k.app.memo_dir[sizeof k.app.memo_dir - 1] = '\0';
  use_colors(k, k.color_scheme.title_color);
  print_shift_text(k);
}

void go_to_memorized(LoopScreen& k) {
  // The root comes first, so a memorized path without a leading backslash is taken from there and
  // not from the present directory.
  change_dir(k, "\\");
  change_dir(k, k.app.memo_dir);
  scan_directory(k);
  draw_list(k);
}

// text must be three characters wide, as in "ON ", so that it covers an earlier "OFF".
void show_mouse_state(LoopScreen& k, const char* text) {
  move_cursor(k, 75, 18);
  console_puts(k, text);
}

}  // namespace

// A preset other than 0 loads B, which keeps the index inside the table.
void load_preset(LoopScreen& k, int preset) { k.color_scheme = kPresets[preset == 0 ? 0 : 1]; }

// Each test compares values, not bits: a gesture fires when exactly its flag
// rose since the last pass. A row that sets previous := current keeps the
// second row of its gesture from undoing it in the same pass.
void fire_gestures(LoopScreen& k) {
  LoopState& l = k.loop;
  MouseFlags& m = k.mouse;
  // Copied once, while previous_shift is read afresh by each test; an assignment in one row
  // therefore switches off the rows below it.
  const int current = l.current_shift;

  if (current == l.previous_shift + kRightShift) memorize(k);
  if (current == l.previous_shift + kLeftShift) go_to_memorized(k);

  if (current == l.previous_shift + kCtrl && k.loop.ctrl_set == 0) {
    k.loop.ctrl_set = 1;
    l.previous_shift = l.current_shift;
    draw_main_screen(k);
    beep(k, 100, 10);
  }
  if (current == l.previous_shift + kCtrl && k.loop.ctrl_set == 1) {
    k.loop.ctrl_set = 0;
    draw_main_screen(k);
  }

  if (current == l.previous_shift + kCapsLock && m.mouse_cursor_on == 0) {
    m.mouse_cursor_on = 1;
    l.previous_shift = l.current_shift;
    show_mouse_state(k, "ON ");
    m.mouse_enabled = 1;
    mouse_op(k, m.mouse_x, m.mouse_y, kMouseShow);
  }
  if (current == l.previous_shift + kCapsLock && m.mouse_cursor_on == 1) {
    m.mouse_cursor_on = 0;
    show_mouse_state(k, "OFF");
    m.mouse_enabled = 0;
    mouse_op(k, m.mouse_x, m.mouse_y, kMouseHide);
  }

  // preset_switch holds the preset for this press and flips afterwards: it starts at 1, so the
  // first Alt loads B and the second loads A.
  if (current == l.previous_shift + kAlt && l.preset_switch == 0) {
    l.previous_shift = l.current_shift;
    load_preset(k, 0);
    draw_main_screen(k);
    draw_list(k);
    l.preset_switch = 1;
  }
  if (current == l.previous_shift + kAlt && l.preset_switch == 1) {
    l.previous_shift = l.current_shift;
    load_preset(k, 1);
    draw_main_screen(k);
    draw_list(k);
    l.preset_switch = 0;
  }
}

}  // namespace kob
