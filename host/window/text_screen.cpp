#include "host/window/text_screen.h"

#include <algorithm>

namespace host::window {

namespace {

constexpr int kCols = 80;
// The blink bit selects blink, not a bright background.
constexpr uint8_t kBlinkBit = 0x80;

// The cursor's scan lines in a cell of height h, from the 8-line numbers of
// the BIOS; a start after the end shows no cursor, as on the VGA.
uint16_t cursor_lines(const Frame& f, int h) {
  if (f.cursor_hidden || f.cursor_start > f.cursor_end || f.cursor_start > 7) return 0;
  int scale = h / 8;
  int first = f.cursor_start * scale, last = std::min(7, int(f.cursor_end)) * scale + scale - 1;
  uint16_t bits = 0;
  for (int line = first; line <= last; ++line) bits = uint16_t(bits | 1u << line);
  return bits;
}

}  // namespace

TextScreen::TextScreen(const VgaFonts& fonts) : fonts_(fonts), pixels_(size_t(kWidth) * kHeight, 0xFF000000u) {}

void TextScreen::paint(int row, int col, Look look) {
  const VgaFont& font = cell_h_ == 16 ? fonts_.tall : fonts_.short_;
  uint32_t fg = 0xFF000000u | kVgaColours[look.attr & 0x0F];
  uint32_t bg = 0xFF000000u | kVgaColours[(look.attr >> 4) & 0x07];
  const auto& glyph = font.rows[look.ch];
  uint32_t* p = pixels_.data() + size_t(row) * cell_h_ * kWidth + size_t(col) * 8;
  for (int y = 0; y < cell_h_; ++y, p += kWidth) {
    uint8_t bits = (look.cursor >> y) & 1 ? 0xFF : glyph[y];
    for (int x = 0; x < 8; ++x) p[x] = (bits << x) & 0x80 ? fg : bg;
  }
}

void TextScreen::draw(const Frame& f, bool blink_on, bool cursor_on, std::vector<Span>& changed) {
  int rows = std::clamp(f.rows, 1, 50);
  int cols = std::min(f.cols, kCols);
  if (rows != rows_ || shown_.size() != size_t(kCols) * size_t(rows)) {
    rows_ = rows;
    cell_h_ = rows > 25 ? 8 : 16;
    shown_.assign(size_t(kCols) * size_t(rows), Look{});
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
    // Nothing drawn yet matches any cell.
    for (Look& l : shown_) l.drawn = false;
  }
  blinks_ = false;
  uint16_t cursor = cursor_lines(f, cell_h_);
  cursor_blinks_ = cursor != 0;
  for (int r = 0; r < rows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < kCols; ++c) {
      Look look;
      if (c < cols && r < f.rows) {
        const uint8_t* cell = f.cells + (size_t(r) * size_t(f.cols) + size_t(c)) * 2;
        look.ch = cell[0];
        look.attr = cell[1];
      } else {
        look.attr = 0x07;
      }
      // The mouse driver's text cursor inverts its cell's colours.
      if (r == f.mouse_row && c == f.mouse_col) look.attr ^= 0x77;
      if (look.attr & kBlinkBit) {
        blinks_ = blinks_ || (look.attr & 0x0F) != ((look.attr >> 4) & 0x07);
        // Off: the foreground shows as the background.
        if (!blink_on) look.attr = uint8_t((look.attr & 0x70) | ((look.attr >> 4) & 0x07));
        look.attr &= 0x7F;
      }
      if (cursor_on && r == f.cursor_row && c == f.cursor_col) look.cursor = cursor;
      Look& old = shown_[size_t(r) * kCols + size_t(c)];
      if (old == look) continue;
      old = look;
      paint(r, c, look);
      if (first < 0) first = c;
      last = c;
    }
    if (first >= 0) changed.push_back({r, first, last});
  }
}

}  // namespace host::window
