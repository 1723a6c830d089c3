/*
 * Checks which entry, page and row the navigation keys select for listings of different lengths.
 * Each case fills the file table with invented entries, plays its keys through the real command
 * loop and compares the panel's three position fields. A page advances by 20 entries, and row 20
 * previews the first entry of the next page.
 */
#include <vector>

#include "loop_fixture.h"

namespace kob::test {
namespace {

// For a listing with entries, entry equals page + row, so one entry can be reached in two ways:
// entry 20 is page 0 row 20 or page 20 row 0.
struct NavCase {
  const char* what;
  int entries;
  std::vector<Step> keys;
  int entry;  // selected entry afterwards
  int page;   // page_top afterwards
  int row;    // cursor_row afterwards
};

std::vector<Step> times(int n, Step s) { return std::vector<Step>(size_t(n), s); }
// Takes a by value and appends to that copy, so the key list of a case stays unchanged.
std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using namespace keys;

TEST(NavigationTest, SelectsTheEntryAndPageOfTheTable) {
  // End on a page that is not the last goes to the row given by the remainder: 45 entries leave 5,
  // so page 20 selects entry 25, while 40 leave 0 and select row 0.
  const NavCase cases[] = {
      {"25: End on page 0 selects the preview row", 25, {end()}, 20, 0, 20},
      {"25: Down from the preview row shows page 20, same entry", 25, {end(), down()}, 20, 20, 0},
      {"25: End on the last page selects the last entry", 25, {end(), down(), end()}, 24, 20, 4},
      {"40: Down on row 19 of the last page stays on entry 39", 40, then({pgdn()}, times(20, down())), 39, 20, 19},
      {"40: PgDn on a full last page does nothing", 40, {pgdn(), pgdn()}, 20, 20, 0},
      {"40: End on a full last page selects row 0", 40, {pgdn(), end()}, 20, 20, 0},
      {"45: PgDn, PgDn selects the last entry", 45, {pgdn(), pgdn()}, 44, 40, 4},
      {"45: then PgUp selects entry 40 on the preview row", 45, {pgdn(), pgdn(), pgup()}, 40, 20, 20},
      {"45: PgUp again selects entry 0", 45, {pgdn(), pgdn(), pgup(), pgup()}, 0, 0, 0},
      {"45: End on a middle page selects the remainder row", 45, {pgdn(), end()}, 25, 20, 5},
      {"45: Down on row 19 of page 0 pages on to entry 20", 45, times(20, down()), 20, 20, 0},
      {"45: Up on row 0 of page 20 shows page 0 on the same entry", 45, {pgdn(), up()}, 20, 0, 20},
      {"45: Up on row 0 of page 0 does nothing", 45, {home(), up()}, 0, 0, 0},
      {"45: Home keeps the page", 45, {pgdn(), down(), down(), home()}, 20, 20, 0},
      {"5: End selects the last entry", 5, {end()}, 4, 0, 4},
      {"5: Down never passes the last entry", 5, then({end()}, times(3, down())), 4, 0, 4},
      {"0: an empty table selects nothing", 0, {down()}, -1, 0, 0},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoopSession s;
    s.start_up();
    s.fake_listing(c.entries);
    // Esc is added to every case because run returns normally only when the loop ends.
    s.run(then(c.keys, {esc()}));
    const Panel& p = s.k().panel;
    EXPECT_EQ(p.cursor_index, c.entry);
    EXPECT_EQ(p.page_top, c.page);
    EXPECT_EQ(p.cursor_row, c.row);
  }
}

}  // namespace
}  // namespace kob::test
