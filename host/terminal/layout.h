#pragma once
#include <string>

namespace host::terminal {

// Where the PC screen sits on a terminal of another size: centred in a
// larger one, replaced by a one-line notice in a smaller one.
struct Layout {
  bool fits = true;
  int col = 0, row = 0;  // the terminal cell of the screen's top-left cell, or of the notice
  std::string notice;    // when it does not fit: the text, cut to the terminal's width
};

Layout layout_for(int term_cols, int term_rows, int screen_cols, int screen_rows);

// The screen cell a terminal cell shows, clamped into the screen.
void terminal_to_screen(const Layout& l, int screen_cols, int screen_rows, int& col, int& row);

}  // namespace host::terminal
