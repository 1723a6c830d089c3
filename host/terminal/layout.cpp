/*
 * Halves the spare cells to place a fixed-size screen on a larger terminal, picks a notice for a
 * smaller one, and maps terminal cells back by subtracting the same offset.
 */
#include "host/terminal/layout.h"

#include <algorithm>

namespace host::terminal {

Layout layout_for(int term_cols, int term_rows, int screen_cols, int screen_rows) {
  Layout l;
  if (term_cols >= screen_cols && term_rows >= screen_rows) {
    // An odd spare cell falls to the right or bottom: 81 columns for a screen of 80 give col 0.
    l.col = (term_cols - screen_cols) / 2;
    l.row = (term_rows - screen_rows) / 2;
    return l;
  }
  l.fits = false;
  // The longest wording that fits: a narrow pane still learns the size it needs.
  const std::string needs = std::to_string(screen_cols) + " x " + std::to_string(screen_rows);
  const std::string has = std::to_string(term_cols) + " x " + std::to_string(term_rows);
  const std::string wordings[] = {
      "KOB needs " + needs + " characters; this terminal has " + has,
      "KOB needs " + needs + ", not " + has,
      "KOB needs " + needs,
      needs,
  };
  // When even the bare size is too wide, the loop ends with it in the notice and the cut below
  // shortens it.
  for (const std::string& w : wordings) {
    l.notice = w;
    if (int(w.size()) <= term_cols) break;
  }
  if (int(l.notice.size()) > term_cols) l.notice.resize(size_t(std::max(0, term_cols)));
  l.col = (term_cols - int(l.notice.size())) / 2;
  l.row = std::max(0, term_rows - 1) / 2;
  return l;
}

void terminal_to_screen(const Layout& l, int screen_cols, int screen_rows, int& col, int& row) {
  col = std::clamp(col - l.col, 0, screen_cols - 1);
  row = std::clamp(row - l.row, 0, screen_rows - 1);
}

}  // namespace host::terminal
