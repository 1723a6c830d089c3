/*
 * Replays a byte stream into a grid of cells. write() splits it into characters, line controls and
 * CSI sequences; csi() moves the cursor or changes the pen, and print() stamps the pen's colours
 * into a cell. Cursor, pen and pending wrap carry over from one write() to the next, but a
 * sequence must lie whole within one call. Unsupported SGR codes, scrolling and the like are noted
 * in faults_ while the state stays readable, so a test should check that string as well as the
 * cells.
 */
#pragma once
// A small terminal for the tests: interprets what the renderer writes, so a
// test can compare the picture with the frame instead of the byte stream.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal::test {

struct VtCell {
  char32_t ch = ' ';
  int fg = 39, bg = 49;  // SGR codes; 1000000 + 0xRRGGBB for 24-bit colours
  bool blink = false;
};

class VtScreen {
 public:
  VtScreen(int cols, int rows) : cols_(cols), rows_(rows), cells_(size_t(cols * rows)) {}

  void write(std::string_view bytes);
  const VtCell& at(int col, int row) const { return cells_[size_t(row * cols_ + col)]; }
  int cursor_col() const { return col_; }
  int cursor_row() const { return row_; }
  bool cursor_visible() const { return visible_; }
  int cursor_style() const { return style_; }
  // Things no real terminal would take well: scrolling, writing past the edge.
  const std::string& faults() const { return faults_; }

 private:
  void csi(char prefix, const std::vector<int>& p, std::string_view inter, char f);
  void print(char32_t cp);
  int cols_, rows_;
  std::vector<VtCell> cells_;
  int col_ = 0, row_ = 0;
  // Set once the last column is filled: the cursor stays there and the next character moves down
  // first, so filling the bottom right cell does not scroll by itself.
  bool wrap_pending_ = false;
  VtCell pen_;
  bool visible_ = true;
  int style_ = 0;
  std::string faults_;
};

inline void VtScreen::print(char32_t cp) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 0;
    if (++row_ >= rows_) {
      faults_ += "scrolled;";
      row_ = rows_ - 1;
    }
  }
  VtCell c = pen_;
  c.ch = cp;
  cells_[size_t(row_ * cols_ + col_)] = c;
  if (col_ == cols_ - 1) wrap_pending_ = true;
  else ++col_;
}

inline void VtScreen::csi(char prefix, const std::vector<int>& p, std::string_view inter, char f) {
  // Absent (-1) and zero parameters both take the default, so a bare H arrives as {-1} and goes to
  // row 0, column 0.
  auto arg = [&p](size_t i, int d) { return i < p.size() && p[i] > 0 ? p[i] : d; };
  // Colour, mode and cursor style changes keep a pending wrap; other sequences cancel it.
  wrap_pending_ = wrap_pending_ && (f == 'm' || f == 'h' || f == 'l' || f == 'q');
  if (prefix == '?') {
    for (int m : p)
      if (m == 25) visible_ = f == 'h';
    return;
  }
  if (inter == " " && f == 'q') {
    style_ = arg(0, 0);
    return;
  }
  switch (f) {
    case 'H': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; break;
    case 'A': row_ -= arg(0, 1); break;
    case 'B': row_ += arg(0, 1); break;
    case 'C': col_ += arg(0, 1); break;
    case 'D': col_ -= arg(0, 1); break;
    case 'G': col_ = arg(0, 1) - 1; break;
    case 'X':  // erased cells take the pen's background, the default foreground
      // Stops at the row's end and leaves the cursor where it is.
      for (int c = col_; c < std::min(cols_, col_ + arg(0, 1)); ++c)
        cells_[size_t(row_ * cols_ + c)] = VtCell{' ', 39, pen_.bg, false};
      break;
    case 'J':
      for (VtCell& c : cells_) c = VtCell{' ', pen_.fg, pen_.bg, false};
      break;
    case 'm':
      // An empty list still runs once, as a reset.
      for (size_t i = 0; i < p.size() || i == 0; ++i) {
        int v = i < p.size() ? std::max(0, p[i]) : 0;
        if (v == 0) pen_ = VtCell{};
        else if (v == 5) pen_.blink = true;
        else if (v == 25) pen_.blink = false;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) pen_.fg = v;
        else if (v >= 40 && v <= 47) pen_.bg = v;
        else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
          // The offset keeps dark colours apart from SGR codes: 0;0;31 becomes 1000031, not 31.
          int rgb = 1000000 + (p[i + 2] << 16) + (p[i + 3] << 8) + p[i + 4];
          (v == 38 ? pen_.fg : pen_.bg) = rgb;
          i += 4;
        } else faults_ += "sgr " + std::to_string(v) + ";";
      }
      break;
    default: faults_ += std::string("csi ") + f + ";"; break;
  }
  if (row_ < 0 || row_ >= rows_ || col_ < 0 || col_ >= cols_) faults_ += "cursor off screen;";
}

inline void VtScreen::write(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      size_t k = i + 2;
      char prefix = 0;
      if (k < s.size() && (s[k] == '?' || s[k] == '>' || s[k] == '<')) prefix = s[k++];
      // Parameters start as -1, so an empty one differs from a written 0: 5;;7 gives {5, -1, 7}.
      std::vector<int> p(1, -1);
      while (k < s.size() && ((s[k] >= '0' && s[k] <= '9') || s[k] == ';')) {
        if (s[k] == ';') p.push_back(-1);
        else p.back() = std::max(0, p.back()) * 10 + (s[k] - '0');
        ++k;
      }
      size_t inter = k;
      while (k < s.size() && s[k] >= 0x20 && s[k] <= 0x2F) ++k;
      if (k >= s.size()) {
        faults_ += "cut sequence;";
        return;
      }
      csi(prefix, p, s.substr(inter, k - inter), s[k]);
      i = k + 1;
    } else if (c == '\r') {
      col_ = 0, wrap_pending_ = false, ++i;
    } else if (c == '\n') {
      // A line feed keeps the column; starting a new line needs a carriage return too.
      wrap_pending_ = false;
      if (++row_ >= rows_) faults_ += "scrolled;", row_ = rows_ - 1;
      ++i;
    } else if (c < 0x20) {
      faults_ += "control;";
      ++i;
    } else {
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // The lead byte gives the length and the top bits: E2 94 80 has n = 3, keeps 2 from E2, and
      // ends as U+2500.
      char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
      for (int j = 1; j < n; ++j) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(j)]) & 0x3F);
      print(cp);
      i += size_t(n);
    }
  }
}

}  // namespace host::terminal::test
