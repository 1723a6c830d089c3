/*
 * Draws file lists and the selection bar on a simulated text screen and reads the cells back. The
 * fixture first fills the screen with '#', so a test can tell a cell that was cleared from one
 * that was not touched. fill puts made-up entries straight into the panel's table, and draw_list
 * and draw_selected_row then work from the table, the count, page_top and cursor_row. The title
 * test scans real directories instead, because the title shows host paths.
 */
#include "panel/list_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "panel/scan.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/colors.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace kob {
namespace {

using test::TestMachine;

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_text_mode(k(), 3);
    // Something on every cell, so that what the list leaves alone shows.
    for (int r = 1; r <= 25; ++r) put_text_direct(k(), 1, r, 0x07, std::string(80, '#').c_str());
  }
  Kob& k() { return m.k(); }
  Panel& p() { return k().panel; }

  // Writes the first n entries, the count and the page start; the cursor row and entries past n
  // keep their old values. The size equals the index, so a drawn row shows which entry it came
  // from.
  void fill(int n, int page_top = 0) {
    for (int i = 0; i < n; ++i) {
      FileEntry& e = p().file_table[i];
      std::snprintf(e.name, sizeof e.name, "F%03d.TXT", i);
      std::snprintf(e.attr_text, sizeof e.attr_text, "....");
      e.size = i;
    }
    p().file_count = i16(n);
    p().page_top = i16(page_top);
  }
  // A cleared cell is a blank with attribute 0, unlike the '#' in 0x07 left by SetUp. The list
  // area spans columns 19 to 70.
  bool row_is_cleared(int r) {
    for (int c = 19; c <= 70; ++c)
      if (m.ch(c, r) != ' ' || m.attr(c, r) != 0) return false;
    return true;
  }

  TestMachine m;
};

TEST_F(ListViewTest, EmptyTableClearsOnlyTheListAreaAndTheBarShowsTheEmptyEntry) {
  fill(0);
  p().cursor_row = 0;
  draw_list(k());
  for (int r = 4; r <= 24; ++r) EXPECT_TRUE(row_is_cleared(r)) << "row " << r;
  EXPECT_EQ(m.text(18, 4, 1), "#");
  EXPECT_EQ(m.text(71, 24, 1), "#");
  EXPECT_EQ(m.row(3), std::string(80, '#'));
  EXPECT_EQ(m.row(25), std::string(80, '#'));
  EXPECT_EQ(k().con.left, 1);
  EXPECT_EQ(k().con.bottom, 25);

  draw_selected_row(k(), 15 + 26);
  // The bar is 50 columns wide, 20 to 69: 34 blanks, 7 characters, 9 blanks. The 0 therefore lands
  // in column 20 + 34 = 54.
  EXPECT_EQ(m.text(20, 4, 50), std::string(34, ' ') + "0 Bytes" + std::string(9, ' '));
  EXPECT_EQ(m.ch(54, 4), '0');
  EXPECT_EQ(m.text(56, 4, 5), "Bytes");
  for (int c = 20; c <= 69; ++c) EXPECT_EQ(m.attr(c, 4), 41) << "column " << c;
  EXPECT_TRUE(m.attr(19, 4) == 0 && m.attr(70, 4) == 0);
}

TEST_F(ListViewTest, PageStartingAtOrPastTheEndDrawsNoRows) {
  // 20 is the first index past the table, 40 lies well beyond it.
  for (int top : {20, 40}) {
    fill(20, top);
    draw_list(k());
    for (int r = 4; r <= 24; ++r) EXPECT_TRUE(row_is_cleared(r)) << "page " << top << " row " << r;
  }
}

TEST_F(ListViewTest, TwentyEntriesFillThePageAndGiveNoPreviewRow) {
  fill(20);
  draw_list(k());
  EXPECT_EQ(m.text(19, 4, 52), "           F000.TXT    ....        0 Bytes          ");
  EXPECT_EQ(m.text(25, 23, 36), "     F019.TXT    ....       19 Bytes");
  for (int r = 4; r <= 23; ++r) EXPECT_EQ(m.attr(25, r), 13) << "row " << r;
  EXPECT_TRUE(row_is_cleared(24));
}

TEST_F(ListViewTest, TheTwentyFirstEntryIsThePreviewRowWrittenThroughTheConsole) {
  // A list background tells the console's colours from the attribute sum.
  k().color_scheme.list_color = {13, 1};
  fill(21);
  draw_list(k());
  EXPECT_EQ(m.text(25, 24, 36), "     F020.TXT    ....       20 Bytes");
  EXPECT_EQ(m.attr(25, 24), 0x1D);  // console colours: magenta on blue
  EXPECT_EQ(m.attr(25, 23), 14);    // a page row: the low byte of 13 + 1
  EXPECT_EQ(m.attr(61, 24), 0);     // the cleared area after the text
  // The text starts in column 25 and is 36 long, so the cursor stops at 61.
  EXPECT_EQ(cursor_column(k()), 61);
  EXPECT_EQ(cursor_line(k()), 24);
}

TEST_F(ListViewTest, LastPageOfAFullTableStopsAtEntry348) {
  fill(349, 340);
  draw_list(k());
  EXPECT_EQ(m.text(25, 4, 13), "     F340.TXT");
  // Page row 0 is screen row 4, so entry 348 is on row 4 + (348 - 340) = 12.
  EXPECT_EQ(m.text(25, 12, 13), "     F348.TXT");
  for (int r = 13; r <= 24; ++r) EXPECT_TRUE(row_is_cleared(r)) << "row " << r;
}

TEST_F(ListViewTest, FieldsKeepTheirColumnsWhateverTheirLength) {
  struct Case {
    const char* name;
    const char* attr_text;
    i32 size;
    const char* row;  // columns 25 to 64
  };
  // Name, attributes and size are right-aligned, the size in six columns. Eight digits do not fit,
  // so the last row pushes "Bytes" two columns to the right and leaves two trailing blanks instead
  // of four.
  const Case cases[] = {
      {"A", "....", 5, "            A    ....        5 Bytes    "},
      {"_____ROOT", "CD\\ ", 0, "    _____ROOT    CD\\         0 Bytes    "},
      {"_____DOWN", " CD..", 0, "    _____DOWN    CD..        0 Bytes    "},
      {"LONGNAME.TXT", ".HSRA", 999999, " LONGNAME.TXT   .HSRA   999999 Bytes    "},
      {"BIG.DAT", "...RA", 12345678, "      BIG.DAT   ...RA   12345678 Bytes  "},
  };
  for (const Case& c : cases) {
    fill(1);
    std::snprintf(p().file_table[0].name, 13, "%s", c.name);
    std::snprintf(p().file_table[0].attr_text, 6, "%s", c.attr_text);
    p().file_table[0].size = c.size;
    draw_list(k());
    EXPECT_EQ(m.text(25, 4, 40), c.row) << c.name;
  }
}

TEST_F(ListViewTest, TakingTheBarAwayLeavesBlanksInTheListAttribute) {
  fill(3);
  p().cursor_row = 2;
  draw_list(k());
  // The drawn list leaves column 20 at attribute 0. Painting the row again without the bar covers
  // the bar's full width, so these blanks end up with 13 and not with the 0 they had.
  EXPECT_EQ(m.attr(20, 6), 0);
  draw_selected_row(k(), 15 + 26);
  draw_selected_row(k(), 13);
  EXPECT_EQ(m.text(20, 6, 50), "          F002.TXT    ....        2 Bytes         ");
  for (int c : {20, 24, 61, 69}) {
    EXPECT_EQ(m.ch(c, 6), ' ');
    EXPECT_EQ(m.attr(c, 6), 13) << "column " << c;
  }
  EXPECT_EQ(m.attr(70, 6), 0);
}

TEST_F(ListViewTest, SelectionOnThePreviewRowUsesRow24) {
  fill(30);
  // Row 20 of the page is screen row 4 + 20 = 24.
  p().cursor_row = 20;
  draw_selected_row(k(), 41);
  EXPECT_EQ(m.text(20, 24, 18), "          F020.TXT");
}

TEST_F(ListViewTest, SelectionPastTheTableShowsAnEmptyEntry) {
  fill(349, 340);
  p().cursor_row = 10;  // entry 350: the table has none
  draw_selected_row(k(), 41);
  EXPECT_EQ(m.text(20, 14, 50), std::string(34, ' ') + "0 Bytes" + std::string(9, ' '));
}

// The bar names the entry by its 8.3 name; the display's title carries its
// host path, long name and all, and follows the bar.
TEST_F(ListViewTest, TheBarPutsTheSelectedHostPathInTheTitle) {
  m.disk.write("Report for March.doc");
  m.disk.write("Report for April.doc");
  m.disk.write("SUB/inner file.txt");
  ASSERT_EQ(change_dir(k(), "SUB"), 0);
  scan_directory(k());
  const int bar = pair_attr(k().color_scheme.bar_color);
  // A reference, so each later draw shows through it without fetching the title again.
  const std::string& title = m.hw.display.title;
  struct Case {
    int row;
    std::string host;
  };
  const Case cases[] = {{2, "/SUB/inner file.txt"}, {1, ""}, {0, ""}};  // DOWN and ROOT lead to C:\ here
  for (const Case& c : cases) {
    p().cursor_row = i16(c.row);
    draw_selected_row(k(), bar);
    EXPECT_EQ(title, m.disk.path() + c.host) << c.row;
  }
  ASSERT_EQ(change_dir(k(), ".."), 0);
  scan_directory(k());
  // A set, because the order in which the scan lists the entries does not matter here.
  std::set<std::string> seen;
  for (int row = 0; row < p().file_count; ++row) {
    p().cursor_row = i16(row);
    draw_selected_row(k(), bar);
    seen.insert(title);
  }
  EXPECT_EQ(seen, (std::set<std::string>{m.disk.path() + "/Report for March.doc", m.disk.path() + "/Report for April.doc",
                                        m.disk.path() + "/SUB"}));
}

}  // namespace
}  // namespace kob
