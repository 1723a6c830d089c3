// The window's pixels: each cell the font's glyph in the VGA colours.
#include "host/window/geometry.h"
#include "window_fixture.h"

namespace host::window::test {
namespace {

// A running number holds the code in its low byte and the attribute in its high byte. That takes
// 33 screens, the last with 1,536 cells in use, hence the second bound in both inner loops.
TEST_F(WindowTest, EveryCodeInEveryAttributeIsItsGlyphInTheVgaColours) {
  // 256 codes x 256 attributes, 2,000 cells a screen.
  for (int first = 0; first < 65536; first += 2000) {
    Cells cells;
    for (int i = 0; i < 2000 && first + i < 65536; ++i)
      cells.put(i / 80, i % 80, uint8_t((first + i) & 0xFF), uint8_t((first + i) >> 8));
    Frame f = cells.frame();
    window.present(f);  // at time 0: blinking characters are shown
    std::vector<uint32_t> p = pixels();
    for (int i = 0; i < 2000 && first + i < 65536; ++i) {
      uint8_t ch = uint8_t((first + i) & 0xFF), attr = uint8_t((first + i) >> 8);
      // Bit 7 of the attribute is blinking, not a bright background, so the background is masked
      // to 3 bits while the foreground keeps 4. The assertion stops at the first wrong cell, as
      // one fault could otherwise report thousands.
      ASSERT_TRUE(cell_is(p, i / 80, i % 80, fonts.tall, ch, kVgaColours[attr & 15], kVgaColours[(attr >> 4) & 7]))
          << "attribute " << std::hex << int(attr);
    }
  }
}

TEST_F(WindowTest, TheFontsHaveEveryCodeOfTheCodePage) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_TRUE(fonts.tall.present[c]) << "8x16 lacks " << c;
    EXPECT_TRUE(fonts.short_.present[c]) << "8x8 lacks " << c;
  }
  // ► and ◄ of the 8 x 8 font are the 8 x 16 glyphs' every other row.
  EXPECT_EQ(fonts.short_.rows[0x10], halve_glyph(fonts.tall.rows[0x10]));
  EXPECT_EQ(fonts.short_.rows[0x11], halve_glyph(fonts.tall.rows[0x11]));
}

TEST_F(WindowTest, ABlinkingCellAlternatesWithItsBackgroundAtAboutTwoHertz) {
  Cells cells;
  cells.put(3, 5, 'B', 0x9E);  // blinking yellow on blue: the bright background is off
  // The same colours without bit 7: this neighbour has to stay visible while the other cell
  // blinks.
  cells.put(3, 6, 'N', 0x1E);
  Frame f = cells.frame();
  struct Phase {
    int ms;
    bool shown;
  };
  // The character is shown while ms / 250 is even: 249 gives 0, 250 gives 1, 500 gives 2 and 760
  // gives 3. In the off phase the cell must match the blank glyph, which is the background alone.
  for (Phase ph : {Phase{0, true}, {249, true}, {250, false}, {499, false}, {500, true}, {760, false}}) {
    window.set_time_for_test(ph.ms);
    window.present(f);
    std::vector<uint32_t> p = pixels();
    EXPECT_TRUE(cell_is(p, 3, 5, fonts.tall, ph.shown ? 'B' : ' ', kVgaColours[14], kVgaColours[1])) << ph.ms << " ms";
    EXPECT_TRUE(cell_is(p, 3, 6, fonts.tall, 'N', kVgaColours[14], kVgaColours[1])) << ph.ms << " ms";
  }
  // The last frame was drawn at 760 ms, in the off phase, and the screen still has to report that
  // it blinks.
  EXPECT_TRUE(window.screen().blinks());
}

TEST_F(WindowTest, TheCursorShapesAndItsBlink) {
  Cells cells;
  cells.put(10, 20, 'x', 0x4F);
  struct Case {
    const char* name;
    bool hidden;
    uint8_t start, end;
    int ms;
    uint16_t lines;  // of the 16 in a cell
  } cases[] = {
      {"underline", false, 6, 7, 0, 0xF000},
      {"full block", false, 0, 7, 0, 0xFFFF},
      {"hidden", true, 6, 7, 0, 0},
      {"underline in its off phase", false, 6, 7, 125, 0},
      {"underline on again", false, 6, 7, 250, 0xF000},
  };
  // Cursor lines count in eighths of the cell and are doubled for the 16-row font: 6 to 7 cover
  // rows 12 to 15, which is 0xF000 with bit n for row n. The cursor turns over every 125 ms, twice
  // as fast as blinking characters, and takes the cell's foreground colour. The 'x' itself has no
  // blink bit, so it stays in the off phase.
  for (const Case& c : cases) {
    Frame f = cells.frame();
    f.cursor_row = 10, f.cursor_col = 20, f.cursor_hidden = c.hidden, f.cursor_start = c.start, f.cursor_end = c.end;
    window.set_time_for_test(c.ms);
    window.present(f);
    EXPECT_TRUE(cell_is(pixels(), 10, 20, fonts.tall, 'x', kVgaColours[15], kVgaColours[4], 1, 0, 0, c.lines)) << c.name;
  }
}

TEST_F(WindowTest, TheMouseCursorInvertsItsCellsColours) {
  Cells cells;
  cells.put(2, 2, 'm', 0x1E);
  Frame f = cells.frame();
  f.mouse_col = 2, f.mouse_row = 2;
  window.present(f);
  // Both colour numbers are inverted in their low three bits: 0x1E ^ 0x77 is 0x69, so 0xE becomes
  // 9 and 1 becomes 6. The intensity bit is kept.
  EXPECT_TRUE(cell_is(pixels(), 2, 2, fonts.tall, 'm', kVgaColours[0x9], kVgaColours[0x6]));
  // A position of -1 takes the mouse cursor off the screen. The cell's bytes have not changed, yet
  // it must be drawn again in its own colours.
  f.mouse_col = f.mouse_row = -1;
  window.present(f);
  EXPECT_TRUE(cell_is(pixels(), 2, 2, fonts.tall, 'm', kVgaColours[0xE], kVgaColours[0x1]));
}

TEST_F(WindowTest, FiftyLinesUseTheEightByEightFont) {
  Cells cells(50);
  // The backgrounds run through all eight values. For i = 0x70 the attribute is 0x87, background 0
  // with the blink bit set; the character still shows because the fixture set the time to 0.
  for (int i = 0; i < 4000; ++i) cells.put(i / 80, i % 80, uint8_t(i), uint8_t(0x17 + (i & 0x70)));
  window.present(cells.frame());
  std::vector<uint32_t> p = pixels();
  for (int i = 0; i < 4000; ++i) {
    uint8_t attr = uint8_t(0x17 + (i & 0x70));
    ASSERT_TRUE(cell_is(p, i / 80, i % 80, fonts.short_, uint8_t(i), kVgaColours[attr & 15], kVgaColours[(attr >> 4) & 7]));
  }
  // And back to 25 lines: the whole screen in the tall font again.
  Cells tall;
  tall.put(24, 79, 'Z', 0x70);
  window.present(tall.frame());
  p = pixels();
  EXPECT_TRUE(cell_is(p, 24, 79, fonts.tall, 'Z', kVgaColours[0], kVgaColours[7]));
  // Cell 0 held the same code on the 50-line screen but on background 1, so a leftover from it
  // would show here.
  EXPECT_TRUE(cell_is(p, 0, 0, fonts.tall, 0, kVgaColours[7], kVgaColours[0]));
}

TEST_F(WindowTest, TheScreenIsScaledByTheLargestWholeFactorAndCentredOnBlack) {
  Cells cells;
  // Blue on light grey, so that the picture's edge stands out from the black border tested below.
  for (int i = 0; i < 2000; ++i) cells.put(i / 80, i % 80, uint8_t('A' + i % 26), 0x71);
  struct Size {
    int w, h, scale, x, y;
  } sizes[] = {{640, 400, 1, 0, 0}, {1280, 800, 2, 0, 0}, {1000, 900, 1, 180, 250}, {1400, 820, 2, 60, 10}, {2000, 1250, 3, 40, 25}};
  for (const Size& s : sizes) {
    // The smaller of w / 640 and h / 400 in whole numbers is the scale, and the rest is halved.
    // For 1000 x 900 these are 1 and 2, so the scale is 1, x is (1000 - 640) / 2 = 180 and y is
    // (900 - 400) / 2 = 250.
    Placement pl = place(s.w, s.h);
    EXPECT_EQ(pl.scale, s.scale);
    EXPECT_EQ(pl.x, s.x);
    EXPECT_EQ(pl.y, s.y);
    window.set_window_size(s.w, s.h);
    // The window has to take its resize event before the frame is presented.
    pump();
    window.present(cells.frame());
    std::vector<uint32_t> p = pixels();
    ASSERT_EQ(w, s.w);
    ASSERT_EQ(h, s.h);
    // The four corners and a cell in the middle, which are enough to show a wrong scale or offset.
    for (int cell : {0, 79, 1920, 1999, 1000})
      EXPECT_TRUE(cell_is(p, cell / 80, cell % 80, fonts.tall, uint8_t('A' + cell % 26), kVgaColours[1], kVgaColours[7],
                          s.scale, s.x, s.y))
          << s.w << "x" << s.h;
    // Black all around.
    auto at = [&](int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)]; };
    if (s.x > 0) {
      EXPECT_EQ(at(s.x - 1, s.h / 2), 0u);
      EXPECT_EQ(at(s.x + 640 * s.scale, s.h / 2), 0u);
    }
    if (s.y > 0) {
      EXPECT_EQ(at(s.w / 2, s.y - 1), 0u);
      EXPECT_EQ(at(s.w / 2, s.y + 400 * s.scale), 0u);
    }
  }
}

TEST_F(WindowTest, OnlyChangedCellsAreDrawnAgain) {
  Cells cells;
  std::vector<TextScreen::Span> spans;
  TextScreen screen(fonts);
  Frame f = cells.frame();
  // The first draw has nothing to compare with, so its spans are thrown away. The frame points
  // into the bytes of cells, so later puts reach it without a new frame.
  screen.draw(f, true, true, spans);
  spans.clear();
  cells.put(4, 10, 'a', 0x07);
  cells.put(4, 12, 'b', 0x07);
  cells.put(9, 0, ' ', 0x17);
  screen.draw(f, true, true, spans);
  // Columns 10 and 12 of row 4 come back as one span from 10 to 12, with the unchanged column 11
  // inside it; row 9 gets a span of its own.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].row, 4);
  EXPECT_EQ(spans[0].first, 10);
  EXPECT_EQ(spans[0].last, 12);
  EXPECT_EQ(spans[1].row, 9);
  spans.clear();
  screen.draw(f, true, true, spans);
  EXPECT_TRUE(spans.empty());
}

}  // namespace
}  // namespace host::window::test
