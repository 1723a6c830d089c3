#include "host/terminal/layout.h"

#include <algorithm>

namespace host::terminal {
namespace {

// Code page 437's single and double frame lines and their joints.
constexpr uint8_t kFirstFrameLine = 0xB3, kLastFrameLine = 0xDA;

bool plain_cell(uint8_t ch) { return ch == 0x00 || ch == ' ' || (ch >= kFirstFrameLine && ch <= kLastFrameLine); }

bool plain_row(const Frame& f, int row) {
  const uint8_t* cell = f.cells + size_t(row) * size_t(f.cols) * 2;
  for (int c = 0; c < f.cols; ++c, cell += 2)
    if (!plain_cell(cell[0])) return false;
  return true;
}

// The longest wording that fits: a narrow pane still learns the size it
// needs, and how to leave.
std::string notice_for(int term_cols, int term_rows, int need_cols, int need_rows) {
  const std::string needs = std::to_string(need_cols) + " x " + std::to_string(need_rows);
  const std::string has = std::to_string(term_cols) + " x " + std::to_string(term_rows);
  const std::string leave = ". Esc ends KOB";
  const std::string wordings[] = {
      "KOB needs " + needs + " characters; this terminal has " + has + leave,
      "KOB needs " + needs + ", not " + has + leave,
      "KOB needs " + needs + leave,
      needs + leave,
      "KOB needs " + needs,
      needs,
  };
  std::string notice;
  for (const std::string& w : wordings) {
    notice = w;
    if (int(w.size()) <= term_cols) break;
  }
  if (int(notice.size()) > term_cols) notice.resize(size_t(std::max(0, term_cols)));
  return notice;
}

}  // namespace

int plain_bottom_rows(const Frame& f) {
  int n = 0;
  while (n < f.rows && plain_row(f, f.rows - 1 - n)) ++n;
  return n;
}

// A terminal short of rows leaves out the screen's last rows when they hold
// no text (the main screen's bottom frame line; the unused rows of the
// 50-line mode, whose screens use the PC's 25 rows alone). Where the 25th
// row holds text, the first may go instead: every screen of the program
// that writes its last row keeps the main screen's title line frozen there.
Layout layout_for(int term_cols, int term_rows, int screen_cols, int screen_rows, int plain_bottom) {
  Layout l;
  const int short_by = screen_rows - term_rows;
  const bool last_holds_text = plain_bottom <= screen_rows - std::min(screen_rows, kPcRows);
  const int spare = plain_bottom + (last_holds_text ? 1 : 0);  // rows that may be left out
  if (term_cols >= screen_cols && short_by <= spare) {
    l.col = (term_cols - screen_cols) / 2;
    if (short_by <= 0) l.row = -short_by / 2;
    else if (short_by > plain_bottom) l.row = -1;  // the first row goes
    return l;
  }
  l.fits = false;
  l.notice = notice_for(term_cols, term_rows, screen_cols, screen_rows - spare);
  l.col = (term_cols - int(l.notice.size())) / 2;
  l.row = std::max(0, term_rows - 1) / 2;
  return l;
}

Layout layout_for(int term_cols, int term_rows, const Frame& f) {
  return layout_for(term_cols, term_rows, f.cols, f.rows, plain_bottom_rows(f));
}

void terminal_to_screen(const Layout& l, int screen_cols, int screen_rows, int& col, int& row) {
  col = std::clamp(col - l.col, 0, screen_cols - 1);
  row = std::clamp(row - l.row, 0, screen_rows - 1);
}

}  // namespace host::terminal
