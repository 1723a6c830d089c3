/*
 * Checks with two case tables where a screen, or the notice replacing it, lands on the terminal,
 * and how terminal cells map back to screen cells through the same layout's offset.
 */
#include "host/terminal/layout.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(Layout, PlacesTheScreenOrTheNotice) {
  struct Case {
    int term_cols, term_rows, screen_cols, screen_rows;
    bool fits;
    // Zero-based start of the screen if it fits, else of the notice: half the spare cells, rounded
    // down. A 55-character notice in 80 columns starts at 12.
    int col, row;
    const char* notice;
  };
  const Case cases[] = {
      {80, 25, 80, 25, true, 0, 0, ""},
      {120, 40, 80, 25, true, 20, 7, ""},
      {81, 26, 80, 25, true, 0, 0, ""},  // an odd cell over goes right and below
      {80, 24, 80, 25, false, 12, 11, "KOB needs 80 x 25 characters; this terminal has 80 x 24"},
      {100, 40, 80, 50, false, 22, 19, "KOB needs 80 x 50 characters; this terminal has 100 x 40"},
      // Narrower: shorter wordings, each still naming the size needed.
      {55, 10, 80, 25, false, 0, 4, "KOB needs 80 x 25 characters; this terminal has 55 x 10"},
      {54, 10, 80, 25, false, 12, 4, "KOB needs 80 x 25, not 54 x 10"},
      {20, 3, 80, 25, false, 1, 1, "KOB needs 80 x 25"},
      {10, 3, 80, 25, false, 1, 1, "80 x 25"},
      {1, 1, 80, 25, false, 0, 0, "8"},  // at last cut to the width
  };
  for (const Case& c : cases) {
    Layout l = layout_for(c.term_cols, c.term_rows, c.screen_cols, c.screen_rows);
    SCOPED_TRACE(std::to_string(c.term_cols) + "x" + std::to_string(c.term_rows));
    EXPECT_EQ(l.fits, c.fits);
    EXPECT_EQ(l.col, c.col);
    EXPECT_EQ(l.row, c.row);
    EXPECT_EQ(l.notice, c.notice);
  }
}

TEST(Layout, TerminalCellsMapOntoTheScreenThroughTheOffset) {
  Layout l = layout_for(120, 40, 80, 25);
  struct Case {
    int col, row, screen_col, screen_row;
  };
  // The offset 20,7 is subtracted, so 45,10 gives 25,3; margin cells clamp to the nearest edge, so
  // 119,39 gives 79,24, not 99,32.
  const Case cases[] = {{20, 7, 0, 0}, {99, 31, 79, 24}, {45, 10, 25, 3}, {0, 0, 0, 0}, {119, 39, 79, 24}};
  for (const Case& c : cases) {
    // Copies, since the call rewrites both in place and the failure messages still need the
    // terminal cell.
    int col = c.col, row = c.row;
    terminal_to_screen(l, 80, 25, col, row);
    EXPECT_EQ(col, c.screen_col) << c.col << "," << c.row;
    EXPECT_EQ(row, c.screen_row) << c.col << "," << c.row;
  }
}

}  // namespace
}  // namespace host::terminal
