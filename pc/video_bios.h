#pragma once
#include <cstdint>

#include "pc/memory.h"
#include "pc/regs.h"

namespace pc {

// The video BIOS of a VGA: text modes 3 (colour) and 7 (mono), 80 columns,
// 25 rows, or 50 rows after the 8 x 8 character set is loaded.
class VideoBios {
 public:
  explicit VideoBios(Memory& mem) : mem_(mem) {}

  // INT 10h.
  void call(Regs& r);

  // Sets the state of power-on: mode 3, cleared screen, underline cursor.
  void reset();

  int rows() const { return mem_.byte(addr::kScreenRows) + 1; }
  int cols() const { return 80; }
  uint8_t mode() const { return mem_.byte(addr::kVideoMode); }
  uint32_t video_base() const { return mode() == 7 ? addr::kMonoVideo : addr::kColorVideo; }
  int cursor_col() const { return mem_.byte(addr::kCursorPos); }
  int cursor_row() const { return mem_.byte(addr::kCursorPos + 1); }
  void set_cursor(int col, int row);
  uint8_t cursor_start() const { return mem_.byte(addr::kCursorShape + 1); }
  uint8_t cursor_end() const { return mem_.byte(addr::kCursorShape); }
  bool cursor_hidden() const { return (cursor_start() & 0x20) != 0 || (cursor_start() & 0x1F) > 7; }
  int scan_lines() const { return scan_lines_; }

  uint8_t char_at(int col, int row) const;
  uint8_t attr_at(int col, int row) const;
  void put(int col, int row, uint8_t ch, uint8_t attr);
  // Writes one character as a teletype does: control codes act, the screen scrolls.
  void teletype(uint8_t ch);

 private:
  void set_mode(uint8_t mode);
  void scroll_up();

  Memory& mem_;
  int scan_lines_ = 400;
  int next_scan_lines_ = 400;
};

}  // namespace pc
