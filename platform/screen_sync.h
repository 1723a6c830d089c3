#pragma once

namespace kob {

struct Platform;

// The one place where the virtual PC meets the host's display and input:
// shows what changed, then waits for input and feeds it to the machine.
// A poll that changed nothing waits until the next whole second (or input),
// and so does the clock's redraw after such a wait; any other change waits
// about a millisecond, which paces loops that redraw on every pass.
void pump_input(Platform& pf, bool may_wait);

// Shows the screen and keeps it in view for about ms milliseconds; a key ends
// the wait early and stays in the keyboard buffer.
void hold_screen(Platform& pf, int ms);

// Shows the current frame if it differs from the last one shown.
bool present_screen(Platform& pf);

}  // namespace kob
