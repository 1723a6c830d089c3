#include "ui/text_input.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/key_codes.h"

namespace kob {
namespace {

using namespace key_code;

// Writes a blank at a window column of the cursor's line. After a wrap the
// computed column can fall left of the window; nothing is written there.
void blank_at(Platform& pf, int column, int line) {
  if (column < 1) return;
  move_cursor(pf, column, line);
  console_puts(pf, " ");
}

}  // namespace

void read_line(Platform& pf, char* buffer, int field_length) {
  const int column = cursor_column(pf);
  const int line = cursor_line(pf);
  const TextInfo w = text_info(pf);
  const int width = w.winright - w.winleft + 1;
  for (int i = 0; i < field_length && column + i <= width; ++i)
    put_cell(pf, w.winleft + column + i - 2, w.wintop + line - 2, ' ');
  move_cursor(pf, column, line);

  int typed = 0;
  for (;;) {
    while (!key_ready(pf)) {
    }
    int key = read_key(pf);
    if (key == 0) key = read_key(pf) * 256;

    if (key == kEsc) {
      const int start = cursor_column(pf) - typed;
      const int end = cursor_column(pf);
      const int at = cursor_line(pf);
      for (int c = start; c < end; ++c) blank_at(pf, c, at);
      move_cursor(pf, start, at);
      typed = 0;
    } else if (key == kBackspace) {
      if (typed > 0) {
        const int c = cursor_column(pf) - 1;
        const int at = cursor_line(pf);
        blank_at(pf, c, at);
        move_cursor(pf, c, at);
        --typed;
      }
    } else if ((key >= 32 && key <= 126) || (key >= 128 && key <= 255)) {
      // The code page's upper half too: names in other scripts (é is 82h).
      console_print(pf, "%c", key);
      buffer[typed++] = char(key);
    }
    if (typed >= field_length) break;
    if (key == kEnter) break;
  }
  buffer[typed] = 0;
  stream_puts(pf, "");
}

i16 read_number(Platform& pf) {
  char text[6] = {};
  int accepted = 0;
  for (;;) {
    const int c = read_key(pf);
    if (c == kBackspace) {
      if (accepted > 0) {
        const int col = cursor_column(pf) - 1;
        const int at = cursor_line(pf);
        move_cursor(pf, col, at);
        console_puts(pf, " ");
        move_cursor(pf, col, at);
        --accepted;
      }
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == kEnter) {
      console_print(pf, "%c", c);
      text[accepted++] = char(c);
      // The sixth character ends the input and is not used.
      if (accepted == 6) break;
    }
    if (c == kEnter) break;
  }

  // The number text: at most five characters before the ending carriage return.
  int n = accepted > 5 ? 5 : accepted;
  if (n > 0 && text[n - 1] == kEnter) --n;
  int i = 0;
  bool negative = false;
  if (i < n && text[i] == '-') {
    negative = true;
    ++i;
  }
  i32 value = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  return i16(u16(u32(value)));
}

}  // namespace kob
