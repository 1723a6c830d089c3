#pragma once
#include "loop/loop_state.h"
#include "ui/key_codes.h"

namespace kob {

// Steps of the command loop, each in its own file.

// One pass of the poll while no key waits: the gestures, the clock and the
// mouse. Returns a key that the mouse produced, or 0.
i16 poll_pass(LoopScreen& k);

// The shift-state gestures of one poll pass, from the loop's previous and
// current shift values.
void fire_gestures(LoopScreen& k);
// Loads colour preset 0 (A) or 1 (B).
void load_preset(LoopScreen& k, int preset);

// Moves the selection and pages the list for the navigation keys.
void navigate(LoopScreen& k, i16 key);

// The mouse steps of a poll pass: a key for the cycle, a rise of the shift
// value to take through the gestures again, or neither.
struct MouseStep {
  i16 key = 0;
  i16 shift_rise = 0;
};
MouseStep mouse_steps(LoopScreen& k);
// The click table for the left button at a 0-based cell.
MouseStep click_at(int x, int y);

// The function keys of the active set; may set key to 0.
void dispatch_function_key(LoopScreen& k, i16& key);
// Enter on the selected entry.
void enter_selected(LoopScreen& k);

}  // namespace kob
