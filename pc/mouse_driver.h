#pragma once
#include <array>
#include <cstdint>

#include "pc/regs.h"

namespace pc {

// An INT 33h mouse driver: the pointer in pixels (8 x 8 per text cell), the
// buttons held, and per button the presses counted since it was last asked.
class MouseDriver {
 public:
  static constexpr int kButtons = 3;

  // INT 33h functions 0000h to 0005h; without a mouse, no movement and no presses.
  void call(Regs& r);

  void set_installed(bool installed) { installed_ = installed; }

  // What the hardware reports.
  void move_to_cell(int col, int row);
  void button(int b, bool pressed);

  bool cursor_shown() const { return shown_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int press_count(int b) const { return presses_[b]; }

 private:
  bool installed_ = true;
  bool shown_ = false;
  int x_ = 320, y_ = 96;
  uint16_t held_ = 0;
  std::array<uint16_t, kButtons> presses_{};
  std::array<int, kButtons> press_x_{}, press_y_{};
};

}  // namespace pc
