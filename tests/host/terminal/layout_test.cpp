#include "host/terminal/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::terminal {
namespace {

TEST(Layout, PlacesTheScreenOrTheNotice) {
  struct Case {
    int term_cols, term_rows, screen_cols, screen_rows, plain_bottom;
    bool fits;
    int col, row;
    const char* notice;
  };
  const Case cases[] = {
      {80, 25, 80, 25, 0, true, 0, 0, ""},
      {120, 40, 80, 25, 0, true, 20, 7, ""},
      {81, 26, 80, 25, 0, true, 0, 0, ""},  // an odd cell over goes right and below
      // A row short: the last row when it holds no text, else the first.
      {80, 24, 80, 25, 1, true, 0, 0, ""},
      {80, 24, 80, 25, 0, true, 0, -1, ""},
      {100, 24, 80, 25, 0, true, 10, -1, ""},
      // Two rows short: only rows without text may go, and only at the bottom.
      {80, 23, 80, 25, 1, false, 5, 11, "KOB needs 80 x 24 characters; this terminal has 80 x 23. Esc ends KOB"},
      {80, 23, 80, 25, 2, true, 0, 0, ""},
      // The 50-line mode uses rows 1 to 25: its last 25 hold nothing.
      {80, 25, 80, 50, 25, true, 0, 0, ""},
      {80, 24, 80, 50, 26, true, 0, 0, ""},
      {80, 24, 80, 50, 25, true, 0, -1, ""},  // its row 25 holds text: the first row goes too
      {80, 23, 80, 50, 26, false, 5, 11, "KOB needs 80 x 24 characters; this terminal has 80 x 23. Esc ends KOB"},
      {100, 40, 80, 50, 0, false, 15, 19, "KOB needs 80 x 49 characters; this terminal has 100 x 40. Esc ends KOB"},
      {79, 25, 80, 25, 1, false, 5, 12, "KOB needs 80 x 24 characters; this terminal has 79 x 25. Esc ends KOB"},
      // Narrower: shorter wordings, each still naming the size needed.
      {55, 10, 80, 25, 0, false, 5, 4, "KOB needs 80 x 24, not 55 x 10. Esc ends KOB"},
      {40, 10, 80, 25, 0, false, 4, 4, "KOB needs 80 x 24. Esc ends KOB"},
      {22, 3, 80, 25, 0, false, 0, 1, "80 x 24. Esc ends KOB"},
      {20, 3, 80, 25, 0, false, 1, 1, "KOB needs 80 x 24"},
      {10, 3, 80, 25, 0, false, 1, 1, "80 x 24"},
      {1, 1, 80, 25, 0, false, 0, 0, "8"},  // at last cut to the width
  };
  for (const Case& c : cases) {
    Layout l = layout_for(c.term_cols, c.term_rows, c.screen_cols, c.screen_rows, c.plain_bottom);
    SCOPED_TRACE(std::to_string(c.term_cols) + "x" + std::to_string(c.term_rows) + " plain " +
                 std::to_string(c.plain_bottom));
    EXPECT_EQ(l.fits, c.fits);
    EXPECT_EQ(l.col, c.col);
    EXPECT_EQ(l.row, c.row);
    EXPECT_EQ(l.notice, c.notice);
  }
}

TEST(Layout, OnlyBlanksAndFrameLinesMakeARowPlain) {
  struct Case {
    std::vector<uint8_t> last_row;  // the cells of the last row that are not blank
    int plain;
  };
  const Case cases[] = {
      {{}, 2},                              // blank, above a blank row: both
      {{0xC0, 0xC4, 0xC4, 0xD9}, 2},        // └──┘
      {{0xBA, 0xCD, 0xC9, 0xB3, 0x00}, 2},  // double lines and joints, a NUL
      {{0xC0, 'P', 0xD9}, 0},               // text: "Page:1"
      {{0xDB}, 0},                          // a full block is no frame line
      {{0xB2}, 0},                          // nor is a shade
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> cells(size_t(80 * 3 * 2), ' ');
    cells[0] = 'T';  // the first row holds text
    for (size_t i = 0; i < c.last_row.size(); ++i) cells[(2 * 80 + i) * 2] = c.last_row[i];
    Frame f;
    f.cells = cells.data();
    f.rows = 3;
    EXPECT_EQ(plain_bottom_rows(f), c.plain) << int(c.last_row.empty() ? 0 : c.last_row[0]);
  }
}

TEST(Layout, TerminalCellsMapOntoTheScreenThroughTheOffset) {
  struct Case {
    int col, row, screen_col, screen_row;
  };
  const Layout centred = layout_for(120, 40, 80, 25);
  const Case cases[] = {{20, 7, 0, 0}, {99, 31, 79, 24}, {45, 10, 25, 3}, {0, 0, 0, 0}, {119, 39, 79, 24}};
  for (const Case& c : cases) {
    int col = c.col, row = c.row;
    terminal_to_screen(centred, 80, 25, col, row);
    EXPECT_EQ(col, c.screen_col) << c.col << "," << c.row;
    EXPECT_EQ(row, c.screen_row) << c.col << "," << c.row;
  }
  // Without its first row the screen's row 1 is the terminal's first.
  const Layout short_of_one = layout_for(80, 24, 80, 25);
  const Case without_first[] = {{4, 0, 4, 1}, {4, 23, 4, 24}};
  for (const Case& c : without_first) {
    int col = c.col, row = c.row;
    terminal_to_screen(short_of_one, 80, 25, col, row);
    EXPECT_EQ(row, c.screen_row) << c.row;
  }
}

}  // namespace
}  // namespace host::terminal
