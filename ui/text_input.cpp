#include "ui/text_input.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"

namespace kob {
namespace {

// Writes a blank at a window column of the cursor's line. After a wrap the
// computed column can fall left of the window; nothing is written there.
void blank_at(Kob& k, int column, int line) {
  if (column < 1) return;
  move_cursor(k, column, line);
  console_puts(k, " ");
}

}  // namespace

void read_line(Kob& k, char* buffer, int field_length) {
  const int column = cursor_column(k);
  const int line = cursor_line(k);
  const TextInfo w = text_info(k);
  const int width = w.winright - w.winleft + 1;
  for (int i = 0; i < field_length && column + i <= width; ++i)
    put_cell(k, w.winleft + column + i - 2, w.wintop + line - 2, ' ');
  move_cursor(k, column, line);

  int typed = 0;
  for (;;) {
    while (!key_ready(k)) {
    }
    int key = read_key(k);
    if (key == 0) key = read_key(k) * 256;

    if (key == 27) {
      const int start = cursor_column(k) - typed;
      const int end = cursor_column(k);
      const int at = cursor_line(k);
      for (int c = start; c < end; ++c) blank_at(k, c, at);
      move_cursor(k, start, at);
      typed = 0;
    } else if (key == 8) {
      if (typed > 0) {
        const int c = cursor_column(k) - 1;
        const int at = cursor_line(k);
        blank_at(k, c, at);
        move_cursor(k, c, at);
        --typed;
      }
    } else if (key >= 32 && key <= 126) {
      console_print(k, "%c", key);
      buffer[typed++] = char(key);
    }
    if (typed >= field_length) break;
    if (key == 13) break;
  }
  buffer[typed] = 0;
  stream_puts(k, "");
}

i16 read_number(Kob& k) {
  char text[6] = {};
  int accepted = 0;
  for (;;) {
    const int c = read_key(k);
    if (c == 8) {
      if (accepted > 0) {
        const int col = cursor_column(k) - 1;
        const int at = cursor_line(k);
        move_cursor(k, col, at);
        console_puts(k, " ");
        move_cursor(k, col, at);
        --accepted;
      }
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == 13) {
      console_print(k, "%c", c);
      text[accepted++] = char(c);
      // The sixth character ends the input and is not used.
      if (accepted == 6) break;
    }
    if (c == 13) break;
  }

  // The number text: at most five characters before the ending carriage return.
  int n = accepted > 5 ? 5 : accepted;
  if (n > 0 && text[n - 1] == 13) --n;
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
