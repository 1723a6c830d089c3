/*
 * Keeps the text screen as pairs of character and attribute bytes in video memory, 160 bytes a
 * row. Mode, row count and cursor live in the BIOS data area, so a program that pokes them there
 * changes what these methods do. INT 10h calls are dispatched on AH, and functions not handled
 * leave the registers as they are.
 */
#include "pc/video_bios.h"

namespace pc {

void VideoBios::reset() { set_mode(3); }

void VideoBios::set_mode(uint8_t mode) {
  mem_.set_byte(addr::kVideoMode, mode);
  mem_.set_word(addr::kScreenCols, 80);
  mem_.set_byte(addr::kScreenRows, 24);
  // A scan-line choice made through function 12h takes effect only here, at the next mode set.
  scan_lines_ = next_scan_lines_;
  uint32_t base = mode == 7 ? addr::kMonoVideo : addr::kColorVideo;
  // Clears 50 rows even though the mode starts with 25, so the lower half starts blank if the 8 x
  // 8 set is loaded later.
  for (uint32_t i = 0; i < 50 * 160; i += 2) mem_.set_word(base + i, 0x0720);
  set_cursor(0, 0);
  mem_.set_word(addr::kCursorShape, 0x0607);
}

void VideoBios::set_cursor(int col, int row) {
  mem_.set_byte(addr::kCursorPos, uint8_t(col));
  mem_.set_byte(addr::kCursorPos + 1, uint8_t(row));
}

uint8_t VideoBios::char_at(int col, int row) const {
  return mem_.byte(video_base() + uint32_t(row) * 160 + uint32_t(col) * 2);
}

uint8_t VideoBios::attr_at(int col, int row) const {
  return mem_.byte(video_base() + uint32_t(row) * 160 + uint32_t(col) * 2 + 1);
}

void VideoBios::put(int col, int row, uint8_t ch, uint8_t attr) {
  uint32_t a = video_base() + uint32_t(row) * 160 + uint32_t(col) * 2;
  mem_.set_byte(a, ch);
  mem_.set_byte(a + 1, attr);
}

void VideoBios::scroll_up() {
  uint32_t base = video_base();
  int n = rows();
  for (int row = 1; row < n; ++row)
    for (int col = 0; col < 160; ++col)
      mem_.set_byte(base + (row - 1) * 160 + col, mem_.byte(base + row * 160 + col));
  // The new bottom row takes its attribute from the last cell of the old one, which the copy left
  // in place.
  uint8_t attr = attr_at(79, n - 1);
  for (int col = 0; col < 80; ++col) put(col, n - 1, ' ', attr);
}

void VideoBios::teletype(uint8_t ch) {
  int col = cursor_col(), row = cursor_row();
  switch (ch) {
    case '\r': col = 0; break;
    case '\n': ++row; break;
    case '\b': if (col > 0) --col; break;
    case 7: break;  // the bell is the caller's to sound
    default:
      put(col, row, ch, attr_at(col, row));
      if (++col >= 80) {
        col = 0;
        ++row;
      }
  }
  if (row >= rows()) {
    scroll_up();
    row = rows() - 1;
  }
  set_cursor(col, row);
}

void VideoBios::call(Regs& r) {
  switch (r.ah()) {
    case 0x00:
      set_mode(r.al() & 0x7F);
      break;
    case 0x01:
      mem_.set_byte(addr::kCursorShape, r.cl());
      mem_.set_byte(addr::kCursorShape + 1, r.ch());
      break;
    case 0x02:
      if (r.bh() == 0) set_cursor(r.dl(), r.dh());
      break;
    case 0x03:
      r.dx = uint16_t(cursor_row() << 8 | cursor_col());
      r.cx = uint16_t(cursor_start() << 8 | cursor_end());
      break;
    case 0x09: {
      // Writes count cells from the cursor on; the cursor stays.
      int pos = cursor_row() * 80 + cursor_col();
      // A run past column 79 continues on the next row and stops at the end of the screen: 4 cells
      // from column 78 fill 78, 79, 0 and 1.
      for (int i = 0; i < r.cx && pos + i < rows() * 80; ++i)
        put((pos + i) % 80, (pos + i) / 80, r.al(), r.bl());
      break;
    }
    case 0x0E:
      teletype(r.al());
      break;
    case 0x0F:
      r.ax = uint16_t(80 << 8 | mode());
      r.bx &= 0x00FF;
      break;
    case 0x11:
      // Loading the 8 x 8 set into block 0 recalculates the rows: 50 on 400 lines.
      if (r.al() == 0x12) {
        // 400 lines give 400 / 8 - 1 = 49, stored as rows less one.
        mem_.set_byte(addr::kScreenRows, uint8_t(scan_lines_ / 8 - 1));
        mem_.set_word(addr::kCursorShape, 0x0607);
      }
      break;
    case 0x12:
      if (r.bl() == 0x30 && r.al() <= 2) {
        static const int kLines[] = {200, 350, 400};
        next_scan_lines_ = kLines[r.al()];
        r.set_al(0x12);
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
