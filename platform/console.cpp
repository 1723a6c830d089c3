/*
 * Draws text straight into the video memory of the virtual PC and reads keys from its keyboard
 * buffer, keeping one text window and one colour attribute in pf.con. The cursor itself lives in
 * the BIOS data area, counted from 0, and is converted to 1-based cells here. Output runs from
 * console_print through console_puts, which wraps and scrolls inside the window. Key reading
 * shares pending_scan, which carries the second half of an extended key from one call to the next.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/screen_sync.h"

namespace kob {
namespace {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;  // the console never uses the rows of the 50-line mode

pc::VideoBios& bios(Platform& pf) { return pf.pc.video; }

// Cursor in 1-based screen cells.
int cur_x(Platform& pf) { return bios(pf).cursor_col() + 1; }
int cur_y(Platform& pf) { return bios(pf).cursor_row() + 1; }
void set_cur(Platform& pf, int x, int y) { bios(pf).set_cursor(x - 1, y - 1); }

// Since put and char_at count from 0, row y there is the line below 1-based row y. Copying from
// the top down reads each line before it is overwritten.
void scroll_window_up(Platform& pf) {
  ConsoleState& c = pf.con;
  auto& v = bios(pf);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x <= c.right; ++x)
      v.put(x - 1, y - 1, v.char_at(x - 1, y), v.attr_at(x - 1, y));
  for (int x = c.left; x <= c.right; ++x) v.put(x - 1, c.bottom - 1, ' ', c.attr);
}

void next_line(Platform& pf, int& y) {
  if (++y > pf.con.bottom) {
    scroll_window_up(pf);
    y = pf.con.bottom;
  }
}

// The BIOS-style bell of console output.
void bell(Platform& pf) {
  // The loop count is the length of the tone: 22,500 operations, divided by 150 in speaker_off,
  // come to about 150 ms.
  for (int i = 0; i < 150 * 150; ++i) speaker_on(pf, 800);
  speaker_off(pf);
}

}  // namespace

void set_window(Platform& pf, int left, int top, int right, int bottom) {
  // A window that does not fit leaves both the old window and the cursor as they were.
  if (left < 1 || top < 1 || right > kScreenCols || bottom > kScreenRows || right < left ||
      bottom < top)
    return;
  pf.con.left = left;
  pf.con.top = top;
  pf.con.right = right;
  pf.con.bottom = bottom;
  set_cur(pf, left, top);
}

void clear_window(Platform& pf) {
  ConsoleState& c = pf.con;
  for (int y = c.top; y <= c.bottom; ++y)
    for (int x = c.left; x <= c.right; ++x) bios(pf).put(x - 1, y - 1, ' ', c.attr);
  set_cur(pf, c.left, c.top);
}

void clear_to_eol(Platform& pf) {
  int y = cur_y(pf);
  for (int x = cur_x(pf); x <= pf.con.right; ++x) bios(pf).put(x - 1, y - 1, ' ', pf.con.attr);
}

void move_cursor(Platform& pf, int x, int y) {
  ConsoleState& c = pf.con;
  int sx = c.left + x - 1, sy = c.top + y - 1;
  if (x < 1 || y < 1 || sx > c.right || sy > c.bottom) return;
  set_cur(pf, sx, sy);
}

int cursor_column(Platform& pf) { return cur_x(pf) - pf.con.left + 1; }
int cursor_line(Platform& pf) { return cur_y(pf) - pf.con.top + 1; }

void set_text_color(Platform& pf, int color) {
  // 0x8F takes the foreground and the blink bit from color, 0x70 keeps the background: attribute
  // 0x1F with color 4 becomes 0x14.
  pf.con.attr = u8((pf.con.attr & 0x70) | (color & 0x8F));
}

void set_text_background(Platform& pf, int color) {
  pf.con.attr = u8((pf.con.attr & 0x8F) | ((color << 4) & 0x70));
}

void set_text_mode(Platform& pf, int mode) {
  Regs r;
  // The mask keeps AH at 0, the set-mode function, and video_bios then marks the screen as owned,
  // which ends the copying to standard output in console_puts.
  r.ax = u16(mode & 0xFF);
  video_bios(pf, r);
  pf.con.left = 1;
  pf.con.top = 1;
  pf.con.right = kScreenCols;
  pf.con.bottom = kScreenRows;
  pf.con.attr = pf.con.start_attr;
}

void console_puts(Platform& pf, const char* text) {
  // Until the program sets a video mode the screen is still the caller's terminal.
  if (!pf.present.screen_owned && pf.host.environment) pf.host.environment->write_stdout(text);
  ConsoleState& c = pf.con;
  int x = cur_x(pf), y = cur_y(pf);
  for (const char* p = text; *p; ++p) {
    u8 ch = u8(*p);
    switch (ch) {
      case '\r': x = c.left; break;
      case '\n': next_line(pf, y); break;
      case '\b': if (x > c.left) --x; break;
      case 7: bell(pf); break;
      default:
        if (x >= 1 && x <= kScreenCols && y >= 1 && y <= kScreenRows)
          bios(pf).put(x - 1, y - 1, ch, c.attr);
        // Wrapping happens as soon as the last column is written, so a character in the bottom
        // right cell scrolls the window at once.
        if (++x > c.right) {
          x = c.left;
          next_line(pf, y);
        }
    }
  }
  set_cur(pf, x, y);
}

void console_print(Platform& pf, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  console_puts(pf, buf);
}

namespace {
bool rect_on_screen(Platform& pf, int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kScreenCols && bottom <= bios(pf).rows() &&
         left <= right && top <= bottom;
}
}  // namespace

// The buffer needs two bytes per cell, 4000 for 80 by 25, and stays untouched if the rectangle is
// off the screen.
void save_rect(Platform& pf, int left, int top, int right, int bottom, u8* buffer) {
  if (!rect_on_screen(pf, left, top, right, bottom)) return;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      *buffer++ = bios(pf).char_at(x - 1, y - 1);
      *buffer++ = bios(pf).attr_at(x - 1, y - 1);
    }
}

void restore_rect(Platform& pf, int left, int top, int right, int bottom, const u8* buffer) {
  if (!rect_on_screen(pf, left, top, right, bottom)) return;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x, buffer += 2) bios(pf).put(x - 1, y - 1, buffer[0], buffer[1]);
}

int key_ready(Platform& pf) {
  // A pending scan code counts as a key, because the next read_key returns it without waiting.
  if (pf.con.pending_scan >= 0 || pf.pc.keyboard.has_key()) return 1;
  pump_input(pf, true);
  return pf.pc.keyboard.has_key() ? 1 : 0;
}

// An extended key takes two calls: F1 gives 0 first and its scan code 59 next. A caller that gets
// 0 must read again, or the scan code will pass for an ordinary character.
int read_key(Platform& pf) {
  if (pf.con.pending_scan >= 0) {
    int scan = pf.con.pending_scan;
    pf.con.pending_scan = -1;
    return scan;
  }
  while (!pf.pc.keyboard.has_key()) pump_input(pf, true);
  pc::KeyCode k = pf.pc.keyboard.take();
  // E0h with a scan code marks a grey key; without one it is the character 224.
  if (k.ch == 0 || (k.ch == 0xE0 && k.scan != 0)) {
    pf.con.pending_scan = k.scan;
    return 0;
  }
  return k.ch;
}

u16 shift_flags(Platform& pf) {
  Regs r;
  r.ax = 0x0200;
  keyboard_bios(pf, r);
  return r.al();
}

TextInfo text_info(Platform& pf) {
  ConsoleState& c = pf.con;
  TextInfo t{};
  t.winleft = u8(c.left);
  t.wintop = u8(c.top);
  t.winright = u8(c.right);
  t.winbottom = u8(c.bottom);
  t.attribute = c.attr;
  t.normattr = c.start_attr;
  t.currmode = bios(pf).mode();
  t.screenheight = u8(bios(pf).rows());
  t.screenwidth = kScreenCols;
  // The cursor is reported relative to the window, unlike the window edges, which are screen
  // positions.
  t.curx = u8(cursor_column(pf));
  t.cury = u8(cursor_line(pf));
  return t;
}

}  // namespace kob
