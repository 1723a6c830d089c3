#pragma once
#include <deque>
#include <vector>

#include "host/api/input.h"

namespace host::common {

// Moves the waiting events to out up to and including the first change of the
// shift state. The program compares the shift byte of one poll with the next,
// so a press and its release must not come in the same poll.
void deliver_paced(std::deque<InputEvent>& pending, std::vector<InputEvent>& out);

}  // namespace host::common
