/*
 * Draws through the console, the video BIOS or video memory. The frame is built from put_cell,
 * which takes its colour from the current console attribute, so colours are set first.
 */
#include "ui/draw.h"

#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace kob {

void set_colors(Platform& pf, int fg, int bg) {
  set_text_color(pf, fg);
  set_text_background(pf, bg);
}

void beep(Platform& pf, int freq, int length) {
  // The length counts speaker operations, in the machine's 16-bit arithmetic.
  i16 ops = i16(length * 150);
  for (i16 i = 0; i < ops; ++i) speaker_on(pf, freq);
  speaker_off(pf);
}

// Moves the BIOS cursor, then writes one character there without advancing it.
void put_cell(Platform& pf, int column, int row, int ch) {
  Regs r;
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = u16((row & 0xFF) << 8 | (column & 0xFF));
  video_bios(pf, r);
  r = Regs{};
  r.ax = u16(0x0900 | (ch & 0xFF));
  r.bx = text_info(pf).attribute;
  r.cx = 1;
  video_bios(pf, r);
}

void draw_frame(Platform& pf, int x1, int y1, int x2, int y2, int fg, int bg, int /*kind*/) {
  // Clamps to the 80 by 25 screen, whose last 0-based cell is 79, 24.
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 >= 80) x2 = 79;
  if (y2 >= 25) y2 = 24;
  set_colors(pf, fg, bg);
  set_window(pf, 1, 1, 80, 25);
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    put_cell(pf, x, y1, 196);
    put_cell(pf, x, y2, 196);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    put_cell(pf, x1, y, 179);
    put_cell(pf, x2, y, 179);
  }
  put_cell(pf, x1, y1, 218);
  put_cell(pf, x2, y1, 191);
  put_cell(pf, x1, y2, 192);
  put_cell(pf, x2, y2, 217);
}

void put_text_direct(Platform& pf, int column, int row, int attr, const char* text) {
  u16 segment = (peek(pf, bios_data::kSegment, bios_data::kVideoMode) & 0xFF) == 7 ? 0xB000 : 0xB800;
  for (int i = 0; text[i]; ++i) {
    // A row takes 160 bytes, two per cell: column 3 of row 2 is at 164.
    u16 offset = u16((row - 1) * 160 + (column + i - 1) * 2);
    poke(pf, segment, offset, u16(u8(text[i]) | (attr & 0xFF) << 8));
  }
}

// Scales a 15-bit draw to 0 up to n - 1: for n = 10, 32767 gives 327670 / 32768 = 9.
int random_below(Platform& pf, int n) { return i32(n) * rand15(pf) / 32768; }

}  // namespace kob
