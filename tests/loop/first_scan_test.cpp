#include <gtest/gtest.h>

#include <cstdio>

#include "loop/loop_fixture.h"

namespace kob::test {
namespace {

// Start-up lists the first page only; keys that were waiting before the
// first frame still meet the whole table.
TEST_F(LoopTest, TheRestOfTheTableIsReadBeforeTheFirstKey) {
  for (int i = 0; i < 95; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    m.disk.write(name);
  }
  start_up();
  ASSERT_EQ(k().panel.file_count, 21);
  run({keys::pgdn(), keys::pgdn(), keys::pgdn(), keys::pgdn(), keys::end(), keys::esc()});
  EXPECT_EQ(k().panel.file_count, 95);
  EXPECT_EQ(k().panel.page_top, 80);
  EXPECT_EQ(k().panel.cursor_index, 94);
}

}  // namespace
}  // namespace kob::test
