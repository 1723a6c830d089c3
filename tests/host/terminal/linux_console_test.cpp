#include "host/terminal/linux_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "event_text.h"
#include "host/terminal/keys.h"

namespace host::terminal {
namespace {

// The program compares the shift byte of one look with the next, so every
// changed bit must come as an event of its own.
TEST(LinuxConsole, EachChangedBitIsAnEventOfItsOwn) {
  struct Case {
    uint8_t before, after;
    const char* events;
  };
  const Case cases[] = {
      {0, 0, ""},
      {0, kLeftShift, "s+02"},
      {kLeftShift | kCtrl, kRightShift | kCtrl | kCapsLock, "s+01 s-02 s+40"},
      {kCtrl | kAlt, 0, "s-04 s-08"},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> out;
    append_shift_changes(c.before, c.after, out);
    EXPECT_EQ(test::describe(out), c.events) << int(c.before) << "->" << int(c.after);
  }
}

TEST(LinuxConsole, HeldKeysAsModifiers) {
  EXPECT_EQ(mods_of_shift_bits(0), 0);
  EXPECT_EQ(mods_of_shift_bits(kRightShift), kModShift);
  EXPECT_EQ(mods_of_shift_bits(kLeftShift | kCtrl | kAlt | kCapsLock), kModShift | kModCtrl | kModAlt);
}

TEST(LinuxConsole, APipeIsNoConsole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  LinuxConsole c;
  EXPECT_FALSE(c.open(fds[0]));
  EXPECT_FALSE(c.available());
  std::vector<InputEvent> out;
  EXPECT_FALSE(c.poll_shift(out));
  EXPECT_TRUE(out.empty());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace host::terminal
