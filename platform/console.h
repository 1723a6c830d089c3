#pragma once
#include "platform/types.h"

namespace kob {

struct Platform;

// The text console: windows, colours, cursor, formatted output, screen
// rectangles and keys. Positions are 1-based: screen positions for windows and
// rectangles, window positions otherwise.

void set_window(Platform& pf, int left, int top, int right, int bottom);
void clear_window(Platform& pf);
void clear_to_eol(Platform& pf);
void move_cursor(Platform& pf, int x, int y);
int cursor_column(Platform& pf);
int cursor_line(Platform& pf);
void set_text_color(Platform& pf, int color);
void set_text_background(Platform& pf, int color);
void set_text_mode(Platform& pf, int mode);
void console_print(Platform& pf, const char* format, ...) __attribute__((format(printf, 2, 3)));
void console_puts(Platform& pf, const char* text);
void save_rect(Platform& pf, int left, int top, int right, int bottom, u8* buffer);
void restore_rect(Platform& pf, int left, int top, int right, int bottom, const u8* buffer);
int read_key(Platform& pf);
int key_ready(Platform& pf);
u16 shift_flags(Platform& pf);

struct TextInfo {
  u8 winleft, wintop, winright, winbottom;
  u8 attribute, normattr;
  u8 currmode;
  u8 screenheight, screenwidth;
  u8 curx, cury;
};
TextInfo text_info(Platform& pf);

}  // namespace kob
