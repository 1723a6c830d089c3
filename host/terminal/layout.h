#pragma once
#include <string>

#include "host/api/display.h"

namespace host::terminal {

// The PC's screen until a frame tells otherwise.
constexpr int kPcCols = 80, kPcRows = 25;

// Where the PC screen sits on a terminal of another size: centred in a
// larger one; in one a little short of rows, with rows that hold no text left
// out; else replaced by a one-line notice.
struct Layout {
  bool fits = true;
  // The terminal cell of the screen's top-left cell, or of the notice. The
  // row is negative when the screen's top rows are left out.
  int col = 0, row = 0;
  std::string notice;  // when it does not fit: the text, cut to the terminal's width
};

// plain_bottom_rows: how many of the screen's last rows hold only blanks
// and frame lines.
Layout layout_for(int term_cols, int term_rows, int screen_cols, int screen_rows, int plain_bottom_rows = 0);
// The same for a frame, read from its cells.
Layout layout_for(int term_cols, int term_rows, const Frame& frame);

// How many of the frame's last rows hold only blanks and frame lines.
int plain_bottom_rows(const Frame& frame);

// The screen cell a terminal cell shows, clamped into the screen.
void terminal_to_screen(const Layout& l, int screen_cols, int screen_rows, int& col, int& row);

}  // namespace host::terminal
