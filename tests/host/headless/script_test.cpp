/*
 * Queues steps on a test machine, then polls the keyboard to see how each step is consumed and
 * what happens when none are left.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/machine.h"

namespace kob {
namespace {

using test::TestMachine;

TEST(HeadlessMachine, AScriptThatEndsWhileTheProgramWaitsFailsWithTheScreen) {
  TestMachine m;
  set_text_mode(m.k(), 3);
  console_puts(m.k(), "Waiting here");
  m.script({test::keys::ch('x')});
  EXPECT_EQ(read_key(m.k()), 'x');
  try {
    read_key(m.k());
    FAIL() << "read_key returned without input";
  } catch (const host::headless::ScriptEnded& e) {
    EXPECT_NE(std::string(e.what()).find("Waiting here"), std::string::npos) << e.what();
  }
}

TEST(HeadlessMachine, OneStepIsAppliedPerPoll) {
  TestMachine m;
  // The first two polls use up the idle step and find no key; the third delivers 'a'.
  m.script({test::Step::idle(2), test::keys::ch('a')});
  EXPECT_FALSE(key_ready(m.k()));
  EXPECT_FALSE(key_ready(m.k()));
  EXPECT_TRUE(key_ready(m.k()));
  EXPECT_EQ(m.hw.input.polls, 3);
}

TEST(HeadlessMachine, TheClockMovesOnlyWhenTheScriptSaysSo) {
  TestMachine m;
  int64_t start = m.hw.clock.now_ms;
  // The key is ready on the first poll, so a clock step, unlike an idle one, costs no poll.
  m.script({test::Step::clock(1500), test::keys::ch('a')});
  EXPECT_TRUE(key_ready(m.k()));
  EXPECT_EQ(m.hw.clock.now_ms, start + 1500);
}

}  // namespace
}  // namespace kob
