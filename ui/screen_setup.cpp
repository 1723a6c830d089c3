// The screen, keyboard and break state the program runs in.
#include "ui/screen_setup.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/screen.h"

namespace kob {
namespace {

// The repeat settings as they were written down: rate in repeats a second,
// delay in milliseconds; only their leading integers reach the BIOS.
const char* const kRateText[3] = {"0.1", "6.3", "21.0"};
const char* const kDelayText[3] = {"1", "500", "1000"};

// Reads the leading decimal integer: blanks, a sign, then digits.
int leading_int(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  int sign = 1;
  if (*s == '+' || *s == '-') sign = (*s++ == '-') ? -1 : 1;
  i32 n = 0;
  while (*s >= '0' && *s <= '9') {
    if (n < 100000) n = n * 10 + (*s - '0');  // far past any clamp; keeps it from overflowing
    ++s;
  }
  return int(sign * n);
}

}  // namespace

void screen_init(Screen& k) {
  set_text_mode(k, 3);
  set_line_mode(k, k.app.line_mode);
  set_cursor_shape(k, 0);
  set_break_handler(k, break_handler);
  set_typematic(k, 0);
  set_window(k, 1, 1, 80, 25);
  set_colors(k, 15, 0);
  speaker_off(k);
  seed_random(k);
  clear_window(k);
}

void set_line_mode(Platform& pf, int mode) {
  if (mode != 0 && mode != 1) return;
  Regs r;
  r.ax = 0x0003;
  video_bios(pf, r);
  r = Regs{};
  if (mode == 0) {
    r.ax = 0x1112;  // ROM 8 x 8 set into block 0: 50 rows on a VGA
    r.bx = 0x0000;
  } else {
    r.ax = 0x1202;  // 400 scan lines, taking effect at the next mode set
    r.bx = 0x0030;
  }
  video_bios(pf, r);
}

void set_cursor_shape(Platform& pf, int kind) {
  if (kind < 0) return;
  Regs r;
  r.ax = 0x0100;
  switch (kind) {
    case 0: r.cx = 0x2000; break;
    case 1: r.cx = 0x0607; break;
    case 2: r.cx = 0x0007; break;
    case 3: r.cx = 0x0000; break;
    default: r.cx = u16(kind + 31); break;
  }
  video_bios(pf, r);
}

void set_typematic(Platform& pf, int kind) {
  if (kind > 2 || kind < 0) kind = 1;
  int rate = leading_int(kRateText[kind]);
  if (rate >= 32) rate = 31;
  int delay = leading_int(kDelayText[kind]);
  if (delay >= 4) delay = 3;
  Regs r;
  r.ax = 0x0305;
  r.bx = u16((delay & 0xFF) << 8 | (rate & 0xFF));
  keyboard_bios(pf, r);
}

// Ctrl-Break and Ctrl-C must not end the program.
int break_handler() { return 1; }

void seed_random(Platform& pf) { seed_rand(pf, u16(current_time(pf) & 0xFFFF)); }

}  // namespace kob
