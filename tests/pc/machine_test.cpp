/*
 * Calls the simulated PC's mouse, keyboard, video and speaker directly and checks returned
 * registers and device state. Function numbers go in AX, or in its high byte for the keyboard and
 * video, as on the real BIOS and mouse driver interfaces.
 */
#include <gtest/gtest.h>

#include "pc/pc.h"

namespace pc {
namespace {

Regs call_mouse(Pc& pc, uint16_t ax, uint16_t bx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  pc.mouse.call(r);
  return r;
}

TEST(MouseDriver, CountsPressesPerButtonUntilAsked) {
  Pc pc;
  call_mouse(pc, 0);
  pc.mouse.move_to_cell(10, 3);
  pc.mouse.button(0, true);
  pc.mouse.button(0, false);
  pc.mouse.button(0, true);
  pc.mouse.button(1, true);
  EXPECT_EQ(call_mouse(pc, 5, 0).bx, 2);
  EXPECT_EQ(call_mouse(pc, 5, 0).bx, 0);  // asking clears the count
  Regs right = call_mouse(pc, 5, 1);
  EXPECT_EQ(right.bx, 1);
  // The driver reports 8 units per text cell: 10 * 8 = 80 and 3 * 8 = 24.
  EXPECT_EQ(right.cx, 80);
  EXPECT_EQ(right.dx, 24);
  Regs pos = call_mouse(pc, 3);
  EXPECT_EQ(pos.bx, 3);  // both still held
  EXPECT_EQ(pos.cx, 80);
}

TEST(MouseDriver, ShowAndHideAreNotCounted) {
  Pc pc;
  call_mouse(pc, 1);
  call_mouse(pc, 1);
  call_mouse(pc, 2);
  // Two shows and one hide: a driver that counted them would still show the cursor.
  EXPECT_FALSE(pc.mouse.cursor_shown());
}

TEST(MouseDriver, WithoutAMouseNothingMovesAndNothingIsPressed) {
  Pc pc;
  pc.mouse.set_installed(false);
  EXPECT_EQ(call_mouse(pc, 0).ax, 0);
  pc.mouse.move_to_cell(5, 5);
  pc.mouse.button(0, true);
  EXPECT_EQ(call_mouse(pc, 5, 0).bx, 0);
  EXPECT_EQ(call_mouse(pc, 3).cx, 0);
}

TEST(KeyboardBios, BufferHoldsFifteenKeysAndDropsTheRest) {
  Pc pc;
  for (int i = 0; i < 20; ++i) pc.keyboard.press({uint8_t('a' + i), 0});
  int n = 0;
  while (pc.keyboard.has_key()) {
    EXPECT_EQ(pc.keyboard.take().ch, 'a' + n);
    ++n;
  }
  EXPECT_EQ(n, 15);
}

TEST(KeyboardBios, TypematicAndShiftFlags) {
  Pc pc;
  Regs r;
  r.ax = 0x0305;
  r.bx = 0x0306;
  pc.keyboard.call(r);
  EXPECT_EQ(pc.keyboard.typematic_rate(), 6);
  EXPECT_EQ(pc.keyboard.typematic_delay(), 3);
  pc.mem.set_word(addr::kShiftFlags, 0x0080);
  // Sets 0x01, clears 0x80 and flips 0x40, so 0x80 becomes 0x41.
  pc.keyboard.change_shift(0x01, 0x80, 0x40);
  r.ax = 0x0200;
  pc.keyboard.call(r);
  EXPECT_EQ(r.al(), 0x41);
}

TEST(VideoBios, LineModes) {
  Pc pc;
  Regs r;
  r.ax = 0x0003;
  pc.video.call(r);
  r.ax = 0x1112;
  r.bx = 0;
  pc.video.call(r);
  // An 8-line font on 400 scan lines gives 50 rows; the next mode set brings 25 back.
  EXPECT_EQ(pc.video.rows(), 50);
  r.ax = 0x0003;
  pc.video.call(r);
  EXPECT_EQ(pc.video.rows(), 25);
  r.ax = 0x1202;
  r.bx = 0x30;
  pc.video.call(r);
  r.ax = 0x0003;
  pc.video.call(r);
  EXPECT_EQ(pc.video.rows(), 25);
  EXPECT_EQ(pc.video.scan_lines(), 400);
}

TEST(VideoBios, CursorShapeAndWrite) {
  Pc pc;
  Regs r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  pc.video.call(r);
  EXPECT_TRUE(pc.video.cursor_hidden());
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = 0x0304;  // row 3, column 4
  pc.video.call(r);
  r.ax = 0x0941;
  r.bx = 0x1E;
  r.cx = 1;
  pc.video.call(r);
  EXPECT_EQ(pc.video.char_at(4, 3), 'A');
  EXPECT_EQ(pc.video.attr_at(4, 3), 0x1E);
  // Function 9 writes the character without moving the cursor.
  EXPECT_EQ(pc.video.cursor_col(), 4);
}

TEST(Speaker, AToneLastsAsManyOperationsAsWereIssued) {
  Speaker s;
  for (int i = 0; i < 300; ++i) EXPECT_FALSE(s.on(440));
  auto t = s.off();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->freq, 440);
  EXPECT_EQ(t->ops, 300u);
  EXPECT_FALSE(s.off());
  // 18 Hz is below the reach of the PC timer's 16-bit divisor: 1193182 / 18 is about 66288, more
  // than 65535. The speaker stays silent.
  EXPECT_FALSE(s.on(18));
  EXPECT_FALSE(s.sounding());
}

}  // namespace
}  // namespace pc
