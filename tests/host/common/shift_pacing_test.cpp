#include "host/common/shift_pacing.h"

#include <gtest/gtest.h>

namespace host::common {
namespace {

// A press and its release queued together still reach the program one poll
// apart; keys around them are not held back.
TEST(ShiftPacing, OneShiftChangeAPoll) {
  std::deque<InputEvent> pending = {InputEvent::key('a', 0x1E), InputEvent::shift(1, 0), InputEvent::shift(0, 1),
                                    InputEvent::key('b', 0x30), InputEvent::key('c', 0x2E)};
  const size_t want[] = {2, 1, 2, 0};
  for (size_t n : want) {
    std::vector<InputEvent> out;
    deliver_paced(pending, out);
    ASSERT_EQ(out.size(), n);
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_NE(out[i].kind, InputEvent::Kind::Shift);
  }
}

}  // namespace
}  // namespace host::common
