/*
 * Runs the main loop: each cycle takes one key, moves the list cursor, carries out the key's
 * command and draws the bar again, until Esc. While no key waits, poll_pass() handles shift
 * gestures, the clock and the mouse, which can supply a key of its own. l.key carries the key
 * through the steps of a cycle, and l.rescan asks for a new directory scan near its end.
 */
#include "loop/command_loop.h"

#include "loop/loop_steps.h"
#include "loop/main_screen.h"
#include "panel/list_view.h"
#include "panel/scan.h"
#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/colors.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/screen_setup.h"

namespace kob {
namespace {

using namespace key_code;

void show_clock(LoopScreen& k) {
  char text[26];
  time_text(local_time(k, current_time(k)), text);
  use_colors(k, k.color_scheme.title_color);
  move_cursor(k, 1, 1);
  console_print(k, "%s", text);
}

}  // namespace

i16 poll_pass(LoopScreen& k) {
  LoopState& l = k.loop;
  if (k.mouse.mouse_cursor_on == 1) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseShow);
  l.current_shift = i16(shift_flags(k) - shift_bit::kInsert);
  for (;;) {
    fire_gestures(k);
    // Taken over after the gestures, so a held shift key fires once. A click's rise is added to
    // current_shift alone, so the next turn sees it as previous plus that flag.
    l.previous_shift = l.current_shift;
    show_clock(k);
    if (k.mouse.mouse_enabled != 1) return 0;
    MouseStep m = mouse_steps(k);
    if (m.shift_rise == 0) return m.key;
    // A click on a gesture cell fires that gesture as if its key went down.
    l.current_shift = i16(l.current_shift + m.shift_rise);
  }
}

namespace {

// Letters fold to upper case. A zero byte announces a second one, which goes in the high byte: 59
// gives 59 * 256 = 15104.
i16 read_key_code(LoopScreen& k) {
  int c = read_key(k);
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c == 0) return i16(read_key(k) * 256);
  return i16(c);
}

void switch_line_mode(LoopScreen& k) {
  k.app.line_mode = i16(k.app.line_mode + 1);
  if (k.app.line_mode == 2) k.app.line_mode = 0;
  screen_init(k);
  draw_main_screen(k);
  draw_list(k);
  beep(k, 2000, 10);
}

// One cycle: one key, from the keyboard or the mouse.
void run_cycle(LoopScreen& k) {
  LoopState& l = k.loop;
  Panel& p = k.panel;
  l.key = 0;
  for (bool ready = key_ready(k); !ready; ready = key_ready(k)) {
    // key_ready has shown the first frame: the table is read whole before
    // anything, a gesture or a key, can act on it.
    finish_scan(k);
    l.key = poll_pass(k);
    if (l.key != 0) break;
  }
  // A key already waiting skips the loop above, so the scan is finished here too.
  finish_scan(k);
  if (l.key == 0) l.key = read_key_code(k);
  if (k.mouse.mouse_cursor_on == 1) mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseHide);
  if (l.key == kSpace) l.key = kEnter;
  draw_selected_row(k, pair_attr(k.color_scheme.list_color));
  if (l.key == kTab) switch_line_mode(k);
  navigate(k, l.key);
  if (l.key == kF11) beep(k, 1000, 1);
  if (l.key == kF12) beep(k, 100, 1);
  // Past the last file the row steps back: page_top 0, file_count 5 and row 5 give row 4. An empty
  // list turns row 0 into -1, which the check before the bar is drawn sets to 0.
  if (p.cursor_row + p.page_top >= p.file_count) --p.cursor_row;
  p.cursor_index = i16(p.page_top + p.cursor_row);
  p.saved_row = p.cursor_row;
  dispatch_function_key(k, l.key);
  if (l.key == kEnter) enter_selected(k);
  if (l.rescan == 1) {
    l.rescan = 0;
    scan_directory(k);
    draw_list(k);
  }
  if (p.cursor_row < 0) p.cursor_row = 0;
  draw_selected_row(k, pair_attr(k.color_scheme.bar_color));
  print_status_text(k);
}

void leave(LoopScreen& k) {
  set_cursor_shape(k, 1);
  poke(k, residency::kSegment, residency::kOffset, residency::kNotRunning);
  set_colors(k, 15, 0);
  set_typematic(k, 1);
  if (k.app.line_mode == 0) set_line_mode(k, 1);
}

}  // namespace

// Esc is tested after the cycle, so its own cycle still runs to the end before leave().
void command_loop(LoopScreen& k) {
  mouse_op(k, k.mouse.mouse_x, k.mouse.mouse_y, kMouseReset);
  do {
    run_cycle(k);
  } while (k.loop.key != kEsc);
  leave(k);
}

}  // namespace kob
