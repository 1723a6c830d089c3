#include "host/terminal/renderer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "host/common/cp437.h"
#include "host/common/utf8.h"
#include "host/common/vga_colours.h"
#include "host/terminal/layout.h"

namespace host::terminal {
namespace {

using common::append_utf8;
using common::cp437_glyph;

// The sequences a frame is made of.
constexpr const char* kCsi = "\x1b[";
constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEraseScreen = "\x1b[2J";  // with the pen's background
// Plain colours, the cursor home, the screen erased.
constexpr const char* kClearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kCursorShow = "\x1b[?25h";
constexpr const char* kCursorHide = "\x1b[?25l";
// Raw output (no OPOST): a line feed moves straight down, a return to column 1.
constexpr char kLineFeed = '\n', kReturn = '\r';
// The cursor's shape: DECSCUSR, or the Linux console's own form.
constexpr const char* kBlockCursor = "\x1b[1 q";
constexpr const char* kUnderlineCursor = "\x1b[3 q";
constexpr const char* kConsoleBlockCursor = "\x1b[?6c";
constexpr const char* kConsoleUnderlineCursor = "\x1b[?2c";

// The finals of the sequences that take a count or a position.
enum Final : char {
  kEraseChars = 'X',   // ECH
  kForward = 'C',      // CUF
  kBack = 'D',         // CUB
  kUp = 'A',           // CUU
  kDown = 'B',         // CUD
  kToColumn = 'G',     // CHA
  kToPosition = 'H',   // CUP
  kGraphics = 'm',     // SGR
};

// SGR parameters.
constexpr const char* kSgrReset = "0";
constexpr const char* kSgrBlink = "5";
constexpr const char* kSgrNoBlink = "25";
constexpr int kSgrFgRgb = 38, kSgrBgRgb = 48;
constexpr int kSgrFg = 30, kSgrBrightFg = 90, kSgrBg = 40;

// Around a screen smaller than the terminal, black blanks, whatever the
// terminal's own background is.
constexpr uint8_t kMarginAttr = 0x00;
constexpr uint32_t kMarginCell = ' ' | uint32_t(kMarginAttr) << 8;

// The PC numbers colours blue, green, red; ANSI red, green, blue.
int ansi_of(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// Every sequence has a number or two: no printf for them.
void append_int(std::string& out, int v) {
  char b[12];
  out.append(b, std::to_chars(b, b + sizeof b, v).ptr);
}

std::string rgb(int base, uint32_t c) {
  std::string s;
  append_int(s, base);
  s += ";2;";
  append_int(s, int(c >> 16));
  s += ';';
  append_int(s, int((c >> 8) & 0xFF));
  s += ';';
  append_int(s, int(c & 0xFF));
  return s;
}

// Both show as a space: what the user sees of them is their background alone.
bool blank(uint8_t ch) { return ch == 0x00 || ch == ' '; }

std::string csi_n(int n, char f) {
  std::string s = kCsi;
  if (n != 1) append_int(s, n);
  s += f;
  return s;
}

}  // namespace

void Renderer::set_size(int cols, int rows) {
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  invalidate();
}

void Renderer::invalidate() {
  std::fill(shown_.begin(), shown_.end(), kUnknown);
  on_screen_ = false;
  cleared_ = false;
  cur_row_ = cur_col_ = -1;
  attr_ = -1;
  cursor_visible_ = -1;
  cursor_style_ = -1;
  notice_.clear();
}

void Renderer::fit_to(const Frame& f) {
  if (f.cols == shown_cols_ && f.rows == shown_rows_) return;
  shown_cols_ = f.cols;
  shown_rows_ = f.rows;
  shown_.resize(size_t(f.cols) * size_t(f.rows));
  invalidate();
}

void Renderer::keep(const Frame& f) {
  if (f.cells != last_cells_.data()) last_cells_.assign(f.cells, f.cells + size_t(f.rows) * size_t(f.cols) * 2);
  last_ = f;
  last_.cells = last_cells_.data();
  have_frame_ = true;
}

std::string Renderer::fg_params(uint8_t attr) const {
  int fg = attr & 15;
  if (caps_.truecolor) return rgb(kSgrFgRgb, common::kVgaColours[fg]);
  std::string s;
  append_int(s, (fg & 8 ? kSgrBrightFg : kSgrFg) + ansi_of(fg & 7));
  return s;
}

std::string Renderer::bg_params(uint8_t attr) const {
  int bg = (attr >> 4) & 7;
  if (caps_.truecolor) return rgb(kSgrBgRgb, common::kVgaColours[bg]);
  std::string s;
  append_int(s, kSgrBg + ansi_of(bg));
  return s;
}

std::string Renderer::colour_params(uint8_t attr) const { return fg_params(attr) + ";" + bg_params(attr); }

void Renderer::set_attr(uint8_t a, std::string& out) {
  if (attr_ == a) return;
  std::string p;
  auto add = [&p](const std::string& s) {
    if (!p.empty()) p += ';';
    p += s;
  };
  const bool known = attr_ >= 0;
  const uint8_t old = uint8_t(attr_);
  if (!known) add(kSgrReset);
  if (!known || (old & 15) != (a & 15)) add(fg_params(a));
  if (!known || (old & 0x70) != (a & 0x70)) add(bg_params(a));
  if (!known ? (a & 0x80) : (old & 0x80) != (a & 0x80)) add(a & 0x80 ? kSgrBlink : kSgrNoBlink);
  out += kCsi;
  out += p;
  out += kGraphics;
  attr_ = a;
}


uint32_t Renderer::wanted(const Frame& f, int row, int col) const {
  row -= top_;
  col -= left_;
  if (row < 0 || col < 0 || row >= f.rows || col >= f.cols) return kMarginCell;
  const uint8_t* c = f.cells + (size_t(row) * size_t(f.cols) + size_t(col)) * 2;
  uint8_t attr = c[1];
  // The mouse driver's text cursor inverts its cell's colours.
  if (row == f.mouse_row && col == f.mouse_col) attr ^= 0x77;
  return uint32_t(c[0]) | (uint32_t(attr) << 8);
}

// The cursor and the mouse cell show a cell's foreground even where it is blank.
bool Renderer::exact_at(const Frame& f, int row, int col) const {
  row -= top_;
  col -= left_;
  if (row < 0 || col < 0 || row >= f.rows || col >= f.cols) return false;  // the margin
  return (row == f.mouse_row && col == f.mouse_col) || (!f.cursor_hidden && row == f.cursor_row && col == f.cursor_col);
}

// Blank cells look alike whatever their foreground, when background and blink agree.
bool Renderer::looks_same(uint32_t shown, uint32_t w, bool exact) {
  if (shown == w) return true;
  return !exact && shown != kUnknown && blank(uint8_t(shown)) && blank(uint8_t(w)) && ((shown ^ w) & 0xF000) == 0;
}

bool Renderer::shows(const Frame& f, int row, int col) const {
  return looks_same(shown(row, col), wanted(f, row, col), exact_at(f, row, col));
}

void Renderer::put_cell(uint8_t ch, uint8_t attr, bool exact, std::string& out) {
  // A blank keeps the pen's foreground rather than changing it for nothing.
  if (!exact && blank(ch) && attr_ >= 0 && ((attr_ ^ attr) & 0xF0) == 0) attr = uint8_t(attr_);
  set_attr(attr, out);
  char b[4];
  int n = append_utf8(cp437_glyph(ch), b);
  out.append(b, size_t(n));
  shown(cur_row_, cur_col_) = uint32_t(ch) | (uint32_t(attr) << 8);
  // At the last column the terminal waits to wrap: where the cursor is, is not sure.
  if (++cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
}

// Blanks of one background are cheaper erased (ECH) than written when the run
// is long: the cursor stays, so a step past the run may follow. Returns the
// cells to erase, or 0.
int Renderer::erasable_run(const Frame& f, int row, int col, int cols) const {
  const uint32_t first = wanted(f, row, col);
  const uint8_t look = uint8_t(first >> 8) & 0xF0;
  if (!blank(uint8_t(first)) || (look & 0x80)) return 0;  // a blink pen would erase with blink
  int end = col;
  while (end < cols) {
    uint32_t w = wanted(f, row, end);
    if (!blank(uint8_t(w)) || (uint8_t(w >> 8) & 0xF0) != look || exact_at(f, row, end)) break;
    ++end;
  }
  int next = end;  // the next cell of the row to write
  while (next < cols && shows(f, row, next)) ++next;
  const int n = end - col;
  size_t erased = csi_n(n, kEraseChars).size() + (next < cols ? csi_n(next - col, kForward).size() : 0);
  size_t written = size_t(n) + (next < cols && next > end ? csi_n(next - end, kForward).size() : 0);
  return erased < written ? n : 0;
}

// Erased cells take the pen's background; their foreground is the terminal's
// own choice, so only a blank may later stand for them.
void Renderer::erase(int n, uint8_t attr, std::string& out) {
  if (attr_ < 0 || ((attr_ ^ attr) & 0xF0) != 0) set_attr(attr, out);
  out += csi_n(n, kEraseChars);
  for (int c = cur_col_; c < cur_col_ + n; ++c) shown(cur_row_, c) = kErasedFg | ' ' | (uint32_t(attr_ & 0xF0) << 8);
}

void Renderer::move_to(const Frame& f, int row, int col, std::string& out) {
  if (row == cur_row_ && col == cur_col_) return;
  std::string best = kCsi;
  if (row || col) append_int(best, row + 1);
  if (col) {
    best += ';';
    append_int(best, col + 1);
  }
  best += kToPosition;
  auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  bool rewrite = false;
  if (cur_row_ >= 0) {
    int dr = row - cur_row_, dc = col - cur_col_;
    if (dr == 0) {
      if (dc > 0) {
        consider(csi_n(dc, kForward));
        // Writing the cells in between again can be shorter than a move.
        std::string again;
        bool ok = dc <= 4;
        for (int c = cur_col_; ok && c < col; ++c) {
          if (!(ok = in_frame(row, c))) break;
          uint32_t was = shown(row, c);
          bool exact = exact_at(f, row, c);
          // What the pen writes there must look as the cell does now.
          uint32_t again_cell = (was & 0xFF) | (uint32_t(attr_ & 0xFF) << 8);
          ok = attr_ >= 0 && looks_same(was, wanted(f, row, c), exact) && looks_same(was, again_cell, exact);
          char b[4];
          if (ok) again.append(b, size_t(append_utf8(cp437_glyph(uint8_t(was)), b)));
        }
        if (ok && again.size() < best.size()) {
          best = again;
          rewrite = true;
        }
      } else {
        consider(col == 0 ? std::string(1, kReturn) : csi_n(-dc, kBack));
      }
      consider(csi_n(col + 1, kToColumn));
    } else {
      // A vertical step, then the column.
      std::string vertical = dr > 0 ? (dr <= 3 ? std::string(size_t(dr), kLineFeed) : csi_n(dr, kDown)) : csi_n(-dr, kUp);
      if (dc == 0) consider(vertical);
      else if (col == 0) consider(kReturn + vertical);
      else consider(vertical + std::min(csi_n(col + 1, kToColumn), dc > 0 ? csi_n(dc, kForward) : csi_n(-dc, kBack),
                                        [](const std::string& a, const std::string& b) { return a.size() < b.size(); }));
    }
  }
  out += best;
  if (rewrite) {
    for (int c = cur_col_; c < col; ++c) shown(row, c) = (shown(row, c) & 0xFF) | (uint32_t(attr_) << 8);
    cur_col_ = col;
    return;
  }
  cur_row_ = row;
  cur_col_ = col;
}

void Renderer::show_cursor(const Frame& f, std::string& out) {
  bool visible = !f.cursor_hidden && f.cursor_row < f.rows && f.cursor_col < f.cols && f.cursor_row >= 0 &&
                 f.cursor_col >= 0 && f.cursor_row + top_ >= 0 && f.cursor_row + top_ < rows_ &&
                 f.cursor_col + left_ < cols_;
  if (!visible) {
    if (cursor_visible_ != 0) out += kCursorHide;
    cursor_visible_ = 0;
    return;
  }
  move_to(f, f.cursor_row + top_, f.cursor_col + left_, out);
  // A cursor of half the cell or more shows as a block, else as an underline.
  int style = (f.cursor_start <= 3 && f.cursor_end >= f.cursor_start) ? 1 : 3;
  if (style != cursor_style_) {
    if (caps_.cursor_shape) out += style == 1 ? kBlockCursor : kUnderlineCursor;
    else out += style == 1 ? kConsoleBlockCursor : kConsoleUnderlineCursor;
    cursor_style_ = style;
  }
  if (cursor_visible_ != 1) out += kCursorShow;
  cursor_visible_ = 1;
}

void Renderer::render_row(const Frame& f, int r, int from, int cols, std::string& out) {
  for (int c = from; c < cols; ++c) {
    if (shows(f, r, c)) continue;
    uint32_t w = wanted(f, r, c);
    move_to(f, r, c, out);
    if (int n = erasable_run(f, r, c, cols); n > 0) {
      erase(n, uint8_t(w >> 8), out);
      c += n - 1;
      continue;
    }
    put_cell(uint8_t(w), uint8_t(w >> 8), exact_at(f, r, c), out);
  }
}

Layout Renderer::layout_of(const Frame& f) const { return in_place_ ? Layout{} : layout_for(cols_, rows_, f); }

Layout Renderer::layout() const {
  if (has_frame()) return layout_of(last_);
  return in_place_ ? Layout{} : layout_for(cols_, rows_, kPcCols, kPcRows);
}

void Renderer::redraw(std::string& out) {
  if (has_frame()) render(last_, out);
}

void Renderer::render(const Frame& f, std::string& out) {
  fit_to(f);
  Layout layout = layout_of(f);
  if (!layout.fits) {
    render_notice(layout, out);
    keep(f);
    return;
  }
  if (!notice_.empty() || layout.col != left_ || layout.row != top_) invalidate();
  left_ = layout.col;
  top_ = layout.row;
  size_t start = out.size();
  if (caps_.sync_output) out += kSyncBegin;
  size_t after_begin = out.size();
  if (!cleared_) clear(f, out);
  // The frame's place, cut to the terminal: drawn in place, or short of rows.
  const int top = std::max(top_, 0), rows = std::min(top_ + f.rows, rows_), cols = std::min(left_ + f.cols, cols_);
  // Each changed row's first change; rows whose first change wants the pen
  // as it stands go first, which saves colour changes (a moved bar is drawn
  // where the pen left off).
  std::vector<int>& first = first_change_;  // by frame row
  first.assign(size_t(f.rows), -1);
  // A row as it was in the last frame drawn needs no look, unless the mouse
  // cell or the cursor comes or goes there.
  const size_t row_bytes = size_t(f.cols) * 2;
  const bool same_size = on_screen_ && last_.rows == f.rows && last_.cols == f.cols;
  auto marked = [&](int r) {
    return r == f.mouse_row || r == last_.mouse_row || (!f.cursor_hidden && r == f.cursor_row) ||
           (!last_.cursor_hidden && r == last_.cursor_row);
  };
  auto unchanged = [&](int r) {  // r: a frame row
    return !marked(r) &&
           memcmp(last_cells_.data() + size_t(r) * row_bytes, f.cells + size_t(r) * row_bytes, row_bytes) == 0;
  };
  for (int r = top; r < rows; ++r) {
    if (same_size && unchanged(r - top_)) continue;
    for (int c = left_; c < cols; ++c)
      if (!shows(f, r, c)) {
        first[size_t(r - top_)] = c;
        break;
      }
  }
  for (;;) {
    int next = -1;
    for (int r = top; r < rows; ++r) {
      int from = first[size_t(r - top_)];
      if (from < 0) continue;
      if (next < 0) next = r;
      if (int(wanted(f, r, from) >> 8) == attr_) {
        next = r;
        break;
      }
    }
    if (next < 0) break;
    render_row(f, next, first[size_t(next - top_)], cols, out);
    first[size_t(next - top_)] = -1;
  }
  show_cursor(f, out);
  keep(f);
  on_screen_ = true;
  if (caps_.sync_output) {
    if (out.size() == after_begin) out.resize(start);  // nothing changed: send nothing
    else out += kSyncEnd;
  }
}

// The screen erased: around a centred frame in black, with the frame's
// place, which the pen's background fills alike; else in the terminal's own
// colours, for a child that continues below the frame drawn in place.
void Renderer::clear(const Frame& f, std::string& out) {
  if (has_margin(f)) {
    set_attr(kMarginAttr, out);
    out += kHome;
    out += kEraseScreen;
    std::fill(shown_.begin(), shown_.end(), kErasedFg | kMarginCell);
  } else {
    out += kClearScreen;
    attr_ = -1;
  }
  cur_row_ = cur_col_ = 0;
  cleared_ = true;
}

// Too small a terminal shows one line saying so, once, in its own colours.
void Renderer::render_notice(const Layout& layout, std::string& out) {
  if (notice_ == layout.notice && !notice_.empty()) return;
  invalidate();
  notice_ = layout.notice;
  out += kClearScreen;
  out += kCursorHide;
  out += kCsi;
  append_int(out, layout.row + 1);
  out += ';';
  append_int(out, layout.col + 1);
  out += kToPosition;
  out += notice_;
  cursor_visible_ = 0;
}

}  // namespace host::terminal
