#pragma once
#include "app/kob.h"

namespace kob {

// Key codes as the loop's 16-bit key word holds them: a character, or an
// extended key's scan code times 256 (F11 and F12 come out negative).
namespace key_code {
constexpr i16 kTab = 9;
constexpr i16 kEnter = 13;
constexpr i16 kEsc = 27;
constexpr i16 kSpace = 32;
constexpr i16 kF1 = 0x3B00;
constexpr i16 kF10 = 0x4400;
constexpr i16 kHome = 0x4700;
constexpr i16 kUp = 0x4800;
constexpr i16 kPgUp = 0x4900;
constexpr i16 kEnd = 0x4F00;
constexpr i16 kDown = 0x5000;
constexpr i16 kPgDn = 0x5100;
constexpr i16 kF11 = i16(0x8500u);
constexpr i16 kF12 = i16(0x8600u);
}  // namespace key_code

// Steps of the command loop, each in its own file.

// One pass of the poll while no key waits: the gestures, the clock and the
// mouse. Returns a key that the mouse produced, or 0.
i16 poll_pass(Kob& k);

// The shift-state gestures of one poll pass, from the loop's previous and
// current shift values.
void fire_gestures(Kob& k);
// Loads colour preset 0 (A) or 1 (B).
void load_preset(Kob& k, int preset);

// Moves the selection and pages the list for the navigation keys.
void navigate(Kob& k, i16 key);

// The mouse steps of a poll pass: a key for the cycle, a rise of the shift
// value to take through the gestures again, or neither.
struct MouseStep {
  i16 key = 0;
  i16 shift_rise = 0;
};
MouseStep mouse_steps(Kob& k);
// The click table for the left button at a 0-based cell.
MouseStep click_at(int x, int y);

// Whether the selection names an entry of the listing.
bool selection_in_listing(const Kob& k);
// The function keys of the active set; may set key to 0.
void dispatch_function_key(Kob& k, i16& key);
// Enter on the selected entry.
void enter_selected(Kob& k);

}  // namespace kob
