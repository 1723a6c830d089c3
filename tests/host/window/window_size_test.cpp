// Whatever size the window is asked for, its surface stays within what a
// display can show: memory has a bound.
#include <gtest/gtest.h>

#include "host/common/os_calls.h"
#include "window_fixture.h"

namespace host::window::test {
namespace {

TEST_F(WindowTest, AHugeSizeIsHeldToTheDisplays) {
  const size_t before = common::os::resident_bytes();
  window.set_window_size(20000, 20000);
  pump();
  Cells cells;
  cells.put(0, 0, 'A', 0x1F);
  window.present(cells.frame());
  pump();
  pixels();
  // The offscreen driver's display is smaller than the screen at four times.
  EXPECT_EQ(w, 640 * 4);
  EXPECT_EQ(h, 400 * 4);
  // A window of the size asked would hold 1.6 GB.
  EXPECT_LT(common::os::resident_bytes(), before + (size_t(200) << 20));
}

}  // namespace
}  // namespace host::window::test
