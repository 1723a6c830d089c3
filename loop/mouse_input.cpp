/*
 * Translates the mouse into what the keyboard would have given. mouse_steps reads the position and
 * the button, then answers with a key, a shift rise for the gestures, or neither. A left click is
 * looked up in the click table first, and one outside the zones may move the selection bar in the
 * list.
 */
#include "loop/loop_steps.h"
#include "loop/main_screen.h"
#include "panel/list_view.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/colors.h"
#include "ui/draw.h"
#include "ui/mouse.h"

namespace kob {
namespace {

// One click zone: columns x1 to x2 of row y, both 0-based; the zones do not overlap.
struct ClickZone {
  i16 x1, x2, y;
  MouseStep result;
};

using namespace key_code;

// Function keys lie on every second row from 3, and their codes rise by 0x100: row 7 is F3, kF1 +
// 0x200.
constexpr ClickZone kClickTable[] = {
    {2, 10, 3, {kF1, 0}},
    {2, 10, 5, {i16(kF1 + 0x100), 0}},
    {2, 10, 7, {i16(kF1 + 0x200), 0}},
    {2, 10, 9, {i16(kF1 + 0x300), 0}},
    {2, 10, 11, {i16(kF1 + 0x400), 0}},
    {2, 10, 13, {i16(kF1 + 0x500), 0}},
    {2, 10, 15, {i16(kF1 + 0x600), 0}},
    {2, 10, 17, {i16(kF1 + 0x700), 0}},
    {2, 10, 19, {i16(kF1 + 0x800), 0}},
    {2, 10, 21, {kF10, 0}},
    {75, 75, 5, {kUp, 0}},
    {75, 75, 6, {kDown, 0}},
    {73, 78, 8, {kHome, 0}},
    {73, 78, 9, {kEnd, 0}},
    {73, 78, 10, {kPgUp, 0}},
    {73, 78, 11, {kPgDn, 0}},
    {73, 78, 13, {kEnter, 0}},
    {73, 78, 21, {kEsc, 0}},
    // The gestures: CTRL SWITCH, then the two arrows of the SHIFT text.
    {2, 10, 23, {0, 4}},
    {51, 51, 0, {0, 2}},
    {54, 54, 0, {0, 1}},
};

void select_clicked_row(LoopScreen& k) {
  MouseFlags& m = k.mouse;
  Panel& p = k.panel;
  // These are the 0-based cells of the list; rows 3 to 23 become cursor_row 0 to 20.
  if (m.mouse_x < 18 || m.mouse_x > 70 || m.mouse_y < 3 || m.mouse_y > 23) return;
  // The 3 is the list's first screen row. With five entries on the first page, row 7 selects the
  // last one and row 8 is refused.
  if (m.mouse_y + p.page_top >= p.file_count + 3) return;  // no entry there
  mouse_op(k, m.mouse_x, m.mouse_y, kMouseHide);
  // Repaints the old row in list colours, which has to happen before cursor_row changes, because
  // draw_selected_row paints whatever row cursor_row names.
  draw_selected_row(k, pair_attr(k.color_scheme.list_color));
  p.cursor_row = i16(m.mouse_y - 3);
  draw_selected_row(k, pair_attr(k.color_scheme.bar_color));
  mouse_op(k, m.mouse_x, m.mouse_y, kMouseShow);
}

void show_mouse_cell(LoopScreen& k) {
  move_cursor(k, 1, 2);
  stream_printf(k, std_out(k), "%d %d ", k.mouse.mouse_x, k.mouse.mouse_y);
}

}  // namespace

MouseStep click_at(int x, int y) {
  for (const ClickZone& z : kClickTable)
    if (y == z.y && x >= z.x1 && x <= z.x2) return z.result;
  return {};
}

MouseStep mouse_steps(LoopScreen& k) {
  MouseFlags& m = k.mouse;
  mouse_op(k, m.mouse_x, m.mouse_y, kMousePosition);
  // Turns driver units into cells, 8 to a cell: x 600 becomes column 75. The position must be read
  // anew before this, or the division would shrink the cells of the last pass.
  m.mouse_x = i16(m.mouse_x / 8);
  m.mouse_y = i16(m.mouse_y / 8);
  i16 button = 0, unused = 0;
  mouse_op(k, button, unused, kMouseButtons);

  if (button == 2) return {kEnter, 0};
  if (button == 1) {
    MouseStep r = click_at(m.mouse_x, m.mouse_y);
    if (r.shift_rise != 0) return r;
    if (r.key != 0) {
      // The function keys, Enter and Esc click; the cursor keys are silent.
      if (r.key > 0 && r.key <= kF10) beep(k, 1000, 5);
      return r;
    }
    // Selecting a row yields no key, so a left click moves the bar without entering the entry.
    select_clicked_row(k);
  }
  show_mouse_cell(k);
  return {};
}

}  // namespace kob
