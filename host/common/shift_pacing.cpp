/*
 * Passes events on in order and stops after a Shift; later ones stay in pending for another call.
 */
#include "host/common/shift_pacing.h"

namespace host::common {

void deliver_paced(std::deque<InputEvent>& pending, std::vector<InputEvent>& out) {
  while (!pending.empty()) {
    InputEvent e = pending.front();
    pending.pop_front();
    out.push_back(e);
    if (e.kind == InputEvent::Kind::Shift) break;
  }
}

}  // namespace host::common
