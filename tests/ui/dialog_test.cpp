/*
 * Tests the dialog box: what opening draws, what closing restores, and how waiting turns keys and
 * mouse buttons into an answer. The screen is first painted with a pattern, so that a cell which
 * is lost or moved shows up in a comparison. wait_choice is driven by queued steps and by presses
 * put straight into the mouse driver; its answers are the character codes 27, 13 and 32 for Esc,
 * Enter and Space.
 */
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace kob {
namespace {

using test::Step;
using test::TestMachine;
namespace keys = test::keys;

// A screen whose every cell differs from its neighbours, in varied colours.
void paint(Kob& k) {
  set_text_mode(k, 3);
  char row[81];
  for (int r = 1; r <= 25; ++r) {
    // Neighbours in a row are one letter apart and each row is shifted by seven, so a block put
    // back one cell off can't match.
    for (int c = 0; c < 80; ++c) row[c] = char('A' + (r * 7 + c) % 26);
    row[80] = 0;
    // Row 1 gets 0x10 + 0x10 + 1 = 0x21. The sum never passes 0x7E, so the blink bit stays clear
    // and the dialog's blinking frame can't be taken for background.
    put_text_direct(k, 1, r, 0x10 + r % 7 * 16 + r % 15, row);
  }
}

// Takes the whole screen as 4000 bytes, row by row, the character of each cell before its
// attribute.
std::vector<u8> cells(const TestMachine& m) {
  std::vector<u8> out;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      out.push_back(m.ch(c, r));
      out.push_back(m.attr(c, r));
    }
  return out;
}

TEST(DialogTest, OpenDrawsTheBoxAndTheWindowAndClosingPutsEveryCellBack) {
  TestMachine m;
  Kob& k = m.k();
  paint(k);
  const std::vector<u8> before = cells(m);
  open_dialog(k);
  EXPECT_EQ(m.ch(32, 12), 218);
  EXPECT_EQ(m.ch(60, 12), 191);
  EXPECT_EQ(m.ch(32, 16), 192);
  EXPECT_EQ(m.ch(60, 16), 217);
  EXPECT_EQ(m.ch(45, 12), 196);
  EXPECT_EQ(m.ch(32, 14), 179);
  EXPECT_EQ(m.attr(32, 12), 0x8C);  // blinking light red on black, whatever the scheme
  EXPECT_EQ(m.text(33, 13, 27), std::string(27, ' '));
  EXPECT_EQ(m.text(33, 15, 27), std::string(27, ' '));
  EXPECT_EQ(m.attr(33, 13), 0x0F);
  EXPECT_EQ(m.attr(59, 15), 0x0F);
  TextInfo t = text_info(k);
  EXPECT_EQ(t.winleft, 33);
  EXPECT_EQ(t.wintop, 13);
  EXPECT_EQ(t.winright, 59);
  EXPECT_EQ(t.winbottom, 15);
  EXPECT_EQ(cursor_column(k), 1);
  EXPECT_EQ(cursor_line(k), 1);
  // The two columns left of the frame and the two rows above it are saved but not drawn on.
  std::vector<u8> now = cells(m);
  // Column 30 of row 10 is at (9 * 80 + 29) * 2 = 1498. Only characters are compared here; the
  // attributes are covered by the full comparison after closing.
  for (int r = 10; r <= 11; ++r)
    for (int c = 30; c <= 60; ++c) EXPECT_EQ(now[((r - 1) * 80 + c - 1) * 2], before[((r - 1) * 80 + c - 1) * 2]);
  // These 52 characters fill one row of the 27 columns and go on in the next, so closing must also
  // undo what was written after opening.
  console_puts(k, "some text that wraps inside the window of the dialog");
  close_dialog(k);
  EXPECT_EQ(cells(m), before);
}

TEST(DialogTest, ColoursOfTheInteriorFollowTheScheme) {
  TestMachine m;
  paint(m.k());
  m.k().color_scheme.dialog_color = {14, 1};
  open_dialog(m.k());
  // Background 1 times 16 plus foreground 14 gives 0x1E; the frame keeps its own colour.
  EXPECT_EQ(m.attr(40, 14), 0x1E);
  EXPECT_EQ(m.attr(32, 12), 0x8C);
}

struct Choice {
  const char* what;
  bool mouse_on;
  std::vector<int> held;  // buttons pressed on the driver before the wait (0 left, 1 right, 2 middle)
  std::vector<Step> steps;
  int answer;
};

TEST(DialogTest, WaitChoiceAnswers) {
  auto click = [](int button) { return Step::mouse(40, 13, button, true); };
  auto release = [](int button) { return Step::mouse(40, 13, button, false); };
  const std::vector<Choice> cases = {
      {"other keys are ignored", false, {}, {keys::ch('a'), keys::ch('1'), keys::F(1), keys::up(), keys::esc()}, 27},
      {"Enter", false, {}, {keys::ch('n'), keys::enter()}, 13},
      {"Space", false, {}, {keys::space()}, 32},
      {"with the mouse off its buttons are not read", false, {}, {click(1), release(1), keys::esc()}, 27},
      {"left button is Esc", true, {}, {keys::ch('x'), click(0)}, 27},
      {"right button is Enter", true, {}, {click(1)}, 13},
      {"middle button is Space", true, {}, {click(2)}, 32},
      {"left and right since the last query: right wins", true, {0, 1}, {Step::idle()}, 13},
      {"middle with left: middle wins", true, {2, 0}, {Step::idle()}, 32},
      {"a button found in the pass of a key outranks the key", true, {1}, {keys::esc()}, 13},
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m;
    Kob& k = m.k();
    paint(k);
    open_dialog(k);
    k.mouse.mouse_enabled = c.mouse_on ? 1 : 0;
    // The driver remembers a press after the release, so these buttons are up again and are still
    // found by the wait's first query.
    for (int b : c.held) {
      k.pc.mouse.button(b, true);
      k.pc.mouse.button(b, false);
    }
    for (const Step& s : c.steps) m.hw.input.add(s);
    EXPECT_EQ(wait_choice(k), c.answer);
    EXPECT_FALSE(k.pc.mouse.cursor_shown());
  }
}

TEST(DialogTest, WaitChoiceShowsTheMouseCursorOnlyWhileWaitingWithTheMouseOn) {
  TestMachine m;
  Kob& k = m.k();
  paint(k);
  open_dialog(k);
  k.mouse.mouse_enabled = 1;
  // With no steps queued the wait ends by ScriptEnded, which leaves the cursor as it was in the
  // middle of waiting; a normal return hides it.
  EXPECT_THROW(wait_choice(k), host::headless::ScriptEnded);
  EXPECT_TRUE(k.pc.mouse.cursor_shown());

  TestMachine off;
  paint(off.k());
  open_dialog(off.k());
  off.k().pc.mouse.button(1, true);
  off.script({keys::enter()});
  EXPECT_EQ(wait_choice(off.k()), 13);
  EXPECT_EQ(off.k().pc.mouse.press_count(1), 1) << "the press must stay unread";
}

}  // namespace
}  // namespace kob
