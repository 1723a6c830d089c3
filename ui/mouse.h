#pragma once
#include "platform/types.h"

namespace kob {

struct Platform;

// The kinds of mouse_op; any other kind does nothing.
enum MouseOpKind : int {
  kMouseReset = 0,
  kMouseShow = 1,
  kMouseHide = 2,
  kMousePosition = 3,     // first, second := the pointer's pixel position
  kMouseSetPosition = 4,  // from first, second
  kMouseButtons = 5,      // first := the highest-numbered button pressed since the last query
};

// One call of the mouse driver with four registers, each read and written.
void mouse_call(Platform& pf, i16& ax, i16& bx, i16& cx, i16& dx);
void mouse_op(Platform& pf, i16& first, i16& second, int kind);

}  // namespace kob
