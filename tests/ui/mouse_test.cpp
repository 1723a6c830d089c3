/*
 * Tests the program's mouse calls, from mouse_op's numbered kinds down to the raw register call,
 * against the machine's mouse driver. Presses and positions are put into the driver directly and
 * then read back through the calls. The driver keeps a press until it is queried, so the order of
 * presses and queries decides what a test sees.
 */
#include "ui/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/machine.h"

namespace kob::test {
namespace {

// mouse_op over the machine's INT 33h driver.
class MouseOpTest : public ::testing::Test {
 protected:
  Kob& k() { return m.k(); }
  pc::MouseDriver& driver() { return k().pc.mouse; }
  i16 buttons() {
    // -1 is none of the expected answers, so b has to be written, and 77 shows whether second was.
    i16 b = -1, second = 77;
    mouse_op(k(), b, second, 5);
    EXPECT_EQ(second, 77);  // kind 5 leaves the second place alone
    return b;
  }
  TestMachine m;
};

TEST_F(MouseOpTest, ButtonQueryReportsTheHighestButtonPressedSinceTheLastQuery) {
  struct Case {
    const char* what;
    std::vector<int> pressed;  // 0 left, 1 right, 2 middle
    i16 expected;
  } cases[] = {
      {"nothing", {}, 0},           {"left", {0}, 1},          {"right", {1}, 2},
      {"left and right", {0, 1}, 2}, {"middle and left", {2, 0}, 3}, {"middle and right", {1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int b : c.pressed) {
      driver().button(b, true);
      driver().button(b, false);
    }
    EXPECT_EQ(buttons(), c.expected);
    // This query also shows that nothing is left over for the next case, which uses the same
    // driver.
    EXPECT_EQ(buttons(), 0);  // each press is reported once
  }
}

TEST_F(MouseOpTest, PressMadeBeforeTheFirstQueryIsReported) {
  i16 x = 0, y = 0;
  mouse_op(k(), x, y, 0);
  driver().button(0, true);  // while the loop keeps the mouse off
  driver().button(0, false);
  EXPECT_EQ(buttons(), 1);
}

TEST_F(MouseOpTest, PositionShowHideAndSetPosition) {
  i16 x = 0, y = 0;
  mouse_op(k(), x, y, 1);
  EXPECT_TRUE(driver().cursor_shown());
  mouse_op(k(), x, y, 1);
  mouse_op(k(), x, y, 2);  // one hide after many shows hides it
  EXPECT_FALSE(driver().cursor_shown());
  // A cell is 8 by 8 mouse units: 12 * 8 = 96 and 7 * 8 = 56.
  driver().move_to_cell(12, 7);
  mouse_op(k(), x, y, 3);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 56);
  x = 200, y = 16;
  mouse_op(k(), x, y, 4);
  mouse_op(k(), x, y, 3);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 16);
  mouse_op(k(), x, y, 1);
  mouse_op(k(), x, y, 0);  // the reset hides the cursor
  EXPECT_FALSE(driver().cursor_shown());
  i16 a = 5, b = 6;
  mouse_op(k(), a, b, 9);  // unknown kinds do nothing
  mouse_op(k(), a, b, -1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

TEST_F(MouseOpTest, MachineWithoutMouseReportsNoMovementAndNoPresses) {
  driver().set_installed(false);
  driver().button(0, true);
  // Start values other than zero show that the zeros below were written by the calls.
  i16 x = 123, y = 45;
  mouse_op(k(), x, y, 0);
  mouse_op(k(), x, y, 3);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(buttons(), 0);
}

TEST_F(MouseOpTest, CallPassesFourRegistersBothWays) {
  driver().move_to_cell(3, 4);
  // Function 3 of INT 33h returns the buttons held in BX and the position in CX and DX; cell (3,
  // 4) is at 24, 32.
  i16 ax = 3, bx = 0, cx = 0, dx = 0;
  mouse_call(k(), ax, bx, cx, dx);
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(dx, 32);
  EXPECT_EQ(bx, 0);
}

}  // namespace
}  // namespace kob::test
