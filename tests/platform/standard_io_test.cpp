/*
 * Checks where standard output lands and what the standard input's line editor keeps. Each test,
 * and in the input test each case, builds its own machine, so a screen mode, a cursor position or
 * a queued key can't carry over. set_text_mode comes before the checks on the cursor and the echo,
 * since it is what switches output from the captured environment text to the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"

namespace kob {
namespace {

using test::Step;
using test::TestMachine;
namespace keys = test::keys;

TEST(StandardOutput, GoesToTheCallersTerminalUntilTheProgramSetsAMode) {
  TestMachine m;
  stream_printf(m.k(), std_out(m.k()), "before\n");
  EXPECT_EQ(m.hw.environment.out, "before\n");
  EXPECT_EQ(m.ch(1, 1), ' ');
  set_text_mode(m.k(), 3);
  move_cursor(m.k(), 5, 3);
  stream_puts(m.k(), "after");  // the teletype: newline is CR LF
  EXPECT_EQ(m.text(5, 3, 5), "after");
  EXPECT_EQ(m.k().pc.video.cursor_col(), 0);
  EXPECT_EQ(m.k().pc.video.cursor_row(), 3);
  EXPECT_EQ(m.hw.environment.out, "before\n");
}

TEST(StandardInput, TheLineEditorKeepsWhatTheBufferHolds) {
  struct Case {
    const char* name;
    std::vector<Step> keys;
    std::string want;
  };
  auto typed = [](const std::string& s) {
    std::vector<Step> v;
    for (char c : s) v.push_back(keys::ch(c));
    return v;
  };
  auto then = [](std::vector<Step> v, std::initializer_list<Step> more) {
    v.insert(v.end(), more);
    return v;
  };
  const Case cases[] = {
      {"Enter at once", {keys::enter()}, ""},
      {"past the buffer", then(typed(std::string(35, 'x')), {keys::enter()}), std::string(30, 'x')},
      {"backspace", then(typed("abc"), {keys::backspace(), keys::ch('d'), keys::enter()}), "abd"},
      {"backspace on nothing", {keys::backspace(), keys::ch('q'), keys::enter()}, "q"},
      {"Esc wipes the line", then(typed("abc"), {keys::esc(), keys::ch('z'), keys::enter()}), "z"},
      {"extended keys are ignored", {keys::ch('a'), keys::F(3), keys::up(), keys::ch('b'), keys::enter()}, "ab"},
      {"the code page's upper half (caf\x82)", then(typed("caf\x82"), {keys::enter()}), "caf\x82"},
  };
  for (const Case& c : cases) {
    TestMachine m;
    set_text_mode(m.k(), 3);
    move_cursor(m.k(), 10, 5);
    for (const Step& s : c.keys) m.hw.input.add(s);
    char buf[31];
    // The filler holds no zero byte, so the comparison below works only if stream_gets writes the
    // terminator itself. With 31 bytes, 35 typed characters leave 30 and the zero.
    memset(buf, '#', sizeof buf);
    stream_gets(m.k(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf), c.want) << c.name;
    // The echo shows exactly what is kept.
    EXPECT_EQ(m.text(10, 5, int(c.want.size()) + 1), c.want + " ") << c.name;
  }
}

}  // namespace
}  // namespace kob
