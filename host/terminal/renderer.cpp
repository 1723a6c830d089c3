#include "host/terminal/renderer.h"

#include <algorithm>
#include <cstdio>

#include "host/common/cp437.h"
#include "host/common/utf8.h"
#include "host/terminal/layout.h"

namespace host::terminal {
namespace {

using common::append_utf8;
using common::cp437_glyph;

// The PC numbers colours blue, green, red; ANSI red, green, blue.
int ansi_of(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void append_int(std::string& out, int v) {
  char b[12];
  int n = snprintf(b, sizeof b, "%d", v);
  out.append(b, size_t(n));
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

std::string csi_n(int n, char f) {
  std::string s = "\x1b[";
  if (n != 1) append_int(s, n);
  s += f;
  return s;
}

}  // namespace

void Renderer::set_size(int cols, int rows) {
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  if (cols == cols_ && rows == rows_ && !shown_.empty()) return;
  cols_ = cols;
  rows_ = rows;
  invalidate();
}

void Renderer::invalidate() {
  shown_.assign(size_t(cols_) * size_t(rows_), kUnknown);
  cleared_ = false;
  cur_row_ = cur_col_ = -1;
  attr_ = -1;
  cursor_visible_ = -1;
  cursor_style_ = -1;
  notice_.clear();
}

std::string Renderer::colour_params(uint8_t attr) const {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  if (caps_.truecolor) return rgb(38, kVga[fg]) + ";" + rgb(48, kVga[bg]);
  std::string s;
  append_int(s, (fg & 8 ? 90 : 30) + ansi_of(fg & 7));
  s += ';';
  append_int(s, 40 + ansi_of(bg));
  return s;
}

void Renderer::set_attr(uint8_t a, std::string& out) {
  if (attr_ == a) return;
  std::string p;
  auto add = [&p](const std::string& s) {
    if (!p.empty()) p += ';';
    p += s;
  };
  if (attr_ < 0) {
    add("0");
    add(colour_params(a));
    if (a & 0x80) add("5");
  } else {
    uint8_t old = uint8_t(attr_);
    std::string both = colour_params(a);
    size_t semi = caps_.truecolor ? both.find(";48;") : both.find(';');
    std::string fg = both.substr(0, semi), bg = both.substr(semi + 1);
    if ((old & 15) != (a & 15)) add(fg);
    if ((old & 0x70) != (a & 0x70)) add(bg);
    if ((old & 0x80) != (a & 0x80)) add(a & 0x80 ? "5" : "25");
  }
  out += "\x1b[";
  out += p;
  out += 'm';
  attr_ = a;
}

// Around a screen smaller than the terminal, black blanks, whatever the
// terminal's own background is.
constexpr uint32_t kMarginCell = ' ';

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

void Renderer::put_cell(uint8_t ch, uint8_t attr, std::string& out) {
  set_attr(attr, out);
  char b[4];
  int n = append_utf8(cp437_glyph(ch), b);
  out.append(b, size_t(n));
  shown_[size_t(cur_row_) * size_t(cols_) + size_t(cur_col_)] = uint32_t(ch) | (uint32_t(attr) << 8);
  // At the last column the terminal waits to wrap: where the cursor is, is not sure.
  if (++cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
}

void Renderer::move_to(const Frame& f, int row, int col, std::string& out) {
  if (row == cur_row_ && col == cur_col_) return;
  std::string best = "\x1b[";
  if (row || col) append_int(best, row + 1);
  if (col) {
    best += ';';
    append_int(best, col + 1);
  }
  best += 'H';
  auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  bool rewrite = false;
  if (cur_row_ >= 0) {
    int dr = row - cur_row_, dc = col - cur_col_;
    if (dr == 0) {
      if (dc > 0) {
        consider(csi_n(dc, 'C'));
        // Writing the cells in between again can be shorter than a move.
        std::string again;
        bool ok = dc <= 4;
        for (int c = cur_col_; ok && c < col; ++c) {
          uint32_t w = wanted(f, row, c);
          ok = shown_[size_t(row) * size_t(cols_) + size_t(c)] == w && int(w >> 8) == attr_;
          char b[4];
          if (ok) again.append(b, size_t(append_utf8(cp437_glyph(uint8_t(w)), b)));
        }
        if (ok && again.size() < best.size()) {
          best = again;
          rewrite = true;
        }
      } else {
        consider(col == 0 ? std::string("\r") : csi_n(-dc, 'D'));
      }
      consider(csi_n(col + 1, 'G'));
    } else if (dr > 0) {
      std::string down = dr <= 3 ? std::string(size_t(dr), '\n') : csi_n(dr, 'B');
      if (col == 0) consider("\r" + down);
      if (dc == 0) consider(down);
    } else if (dc == 0) {
      consider(csi_n(-dr, 'A'));
    }
  }
  out += best;
  if (rewrite) {
    cur_col_ = col;
    return;
  }
  cur_row_ = row;
  cur_col_ = col;
}

void Renderer::show_cursor(const Frame& f, std::string& out) {
  bool visible = !f.cursor_hidden && f.cursor_row < f.rows && f.cursor_col < f.cols && f.cursor_row >= 0 &&
                 f.cursor_col >= 0 && f.cursor_row + top_ < rows_ && f.cursor_col + left_ < cols_;
  if (!visible) {
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    return;
  }
  move_to(f, f.cursor_row + top_, f.cursor_col + left_, out);
  // A cursor of half the cell or more shows as a block, else as an underline.
  int style = (f.cursor_start <= 3 && f.cursor_end >= f.cursor_start) ? 1 : 3;
  if (style != cursor_style_) {
    if (caps_.cursor_shape) out += style == 1 ? "\x1b[1 q" : "\x1b[3 q";
    else out += style == 1 ? "\x1b[?6c" : "\x1b[?2c";
    cursor_style_ = style;
  }
  if (cursor_visible_ != 1) out += "\x1b[?25h";
  cursor_visible_ = 1;
}

void Renderer::render(const Frame& f, std::string& out) {
  if (shown_.empty()) invalidate();
  Layout layout = in_place_ ? Layout{} : layout_for(cols_, rows_, f.cols, f.rows);
  if (!layout.fits) {
    render_notice(layout, out);
    return;
  }
  if (!notice_.empty() || layout.col != left_ || layout.row != top_) invalidate();
  left_ = layout.col;
  top_ = layout.row;
  size_t start = out.size();
  if (caps_.sync_output) out += "\x1b[?2026h";
  size_t after_begin = out.size();
  if (!cleared_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
    cur_row_ = cur_col_ = 0;
    cleared_ = true;
  }
  int rows = in_place_ ? std::min(f.rows, rows_) : rows_, cols = in_place_ ? std::min(f.cols, cols_) : cols_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      uint32_t w = wanted(f, r, c);
      if (shown_[size_t(r) * size_t(cols_) + size_t(c)] == w) continue;
      move_to(f, r, c, out);
      put_cell(uint8_t(w), uint8_t(w >> 8), out);
    }
  }
  show_cursor(f, out);
  if (caps_.sync_output) {
    if (out.size() == after_begin) out.resize(start);  // nothing changed: send nothing
    else out += "\x1b[?2026l";
  }
}

// Too small a terminal shows one line saying so, once, in its own colours.
void Renderer::render_notice(const Layout& layout, std::string& out) {
  if (notice_ == layout.notice && !notice_.empty()) return;
  invalidate();
  notice_ = layout.notice;
  out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l\x1b[";
  append_int(out, layout.row + 1);
  out += ';';
  append_int(out, layout.col + 1);
  out += 'H';
  out += notice_;
  cursor_visible_ = 0;
}

}  // namespace host::terminal
