#pragma once
#include "app/kob.h"

namespace kob {

// One call of the mouse driver with four registers, each read and written.
void mouse_call(Kob& k, i16& ax, i16& bx, i16& cx, i16& dx);
// Kinds: 0 reset, 1 show, 2 hide, 3 position, 4 set position, 5 button presses.
void mouse_op(Kob& k, i16& first, i16& second, int kind);

}  // namespace kob
