/*
 * Passes requests to the mouse driver, with the operation kind doubling as the driver's function
 * number. mouse_op loads the registers, mouse_call exchanges them, and results come back through
 * first and second.
 */
#include "ui/mouse.h"

#include "platform/dos.h"

namespace kob {

void mouse_call(Platform& pf, i16& ax, i16& bx, i16& cx, i16& dx) {
  Regs r;
  r.ax = u16(ax);
  r.bx = u16(bx);
  r.cx = u16(cx);
  r.dx = u16(dx);
  mouse_driver(pf, r);
  ax = i16(r.ax);
  bx = i16(r.bx);
  cx = i16(r.cx);
  dx = i16(r.dx);
}

void mouse_op(Platform& pf, i16& first, i16& second, int kind) {
  i16 ax = 0, bx = 0, cx = 0, dx = 0;
  switch (kind) {
    case kMouseReset:
    case kMouseShow:
    case kMouseHide:
      ax = i16(kind);
      mouse_call(pf, ax, bx, cx, dx);
      break;
    case kMousePosition:
      ax = kMousePosition;
      mouse_call(pf, ax, bx, cx, dx);
      first = cx;
      second = dx;
      break;
    case kMouseSetPosition:
      ax = kMouseSetPosition;
      cx = first;
      dx = second;
      mouse_call(pf, ax, bx, cx, dx);
      first = cx;
      second = dx;
      break;
    case kMouseButtons:
      // The highest-numbered button pressed since the last query wins.
      first = 0;
      // The driver overwrites the registers, so ax and bx are loaded anew for each button. A count
      // in bx sets first to the button plus one, leaving 0 for no press.
      for (i16 b = 0; b < 4; ++b) {
        ax = kMouseButtons;
        bx = b;
        mouse_call(pf, ax, bx, cx, dx);
        if (bx != 0) first = i16(b + 1);
      }
      break;
    default:
      break;
  }
}

}  // namespace kob
