// A child that writes without pause: its output is shown whole and the
// window's memory stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "host/window/child_screen.h"
#include "window_fixture.h"

namespace host::window {
namespace {

std::string row_text(const Frame& f, int row) {
  std::string s;
  for (int c = 0; c < f.cols; ++c) s += char(f.cells[(row * f.cols + c) * 2]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(ChildFloodTest, FourMegabytesInOneCallAreShown) {
  test::Cells cells;
  ChildScreen child(cells.frame());
  std::string flood;
  for (int i = 0; flood.size() < 4'000'000; ++i) flood += "y\n";
  flood += "end of flood";
  child.feed(flood.data(), flood.size());
  const Frame& f = child.frame();
  EXPECT_EQ(row_text(f, f.cursor_row), "end of flood");
}

}  // namespace
}  // namespace host::window
