/*
 * Tracks the pointer and the buttons from hardware events and answers INT 33h calls from that
 * state.
 */
#include "pc/mouse_driver.h"

namespace pc {

void MouseDriver::move_to_cell(int col, int row) {
  if (!installed_) return;
  x_ = col * 8;
  y_ = row * 8;
}

void MouseDriver::button(int b, bool pressed) {
  if (!installed_ || b < 0 || b >= kButtons) return;
  if (pressed) {
    // A press reported again while the button is held is not counted twice.
    if (!(held_ & (1u << b))) {
      ++presses_[b];
      press_x_[b] = x_;
      press_y_[b] = y_;
    }
    held_ |= uint16_t(1u << b);
  } else {
    held_ &= uint16_t(~(1u << b));
  }
}

void MouseDriver::call(Regs& r) {
  if (!installed_) {
    // BX is cleared before AX, because these tests still need the function number.
    if (r.ax == 0x0000) r.bx = 0;
    if (r.ax == 0x0003) r.bx = 0;
    if (r.ax == 0x0005) r.bx = 0;
    if (r.ax <= 0x0005) r.ax = 0;
    return;
  }
  switch (r.ax) {
    case 0x0000:
      shown_ = false;
      // The reset puts the pointer at column 40, row 12.
      x_ = 320;
      y_ = 96;
      held_ = 0;
      presses_.fill(0);
      r.ax = 0xFFFF;
      r.bx = kButtons;
      break;
    case 0x0001:
      shown_ = true;
      break;
    case 0x0002:
      shown_ = false;
      break;
    case 0x0003:
      r.bx = held_;
      r.cx = uint16_t(x_);
      r.dx = uint16_t(y_);
      break;
    case 0x0004:
      x_ = r.cx;
      y_ = r.dx;
      break;
    case 0x0005: {
      int b = r.bx;
      r.ax = held_;
      if (b >= 0 && b < kButtons) {
        r.bx = presses_[b];
        r.cx = uint16_t(press_x_[b]);
        r.dx = uint16_t(press_y_[b]);
        // Asking empties the count, but the position of the last press stays.
        presses_[b] = 0;
      } else {
        r.bx = 0;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
