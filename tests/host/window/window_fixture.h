#pragma once
// A window on SDL's offscreen video driver: real drawing, no display needed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/window/text_screen.h"
#include "host/window/window.h"

namespace host::window::test {

inline bool fonts_installed() {
  return access("/usr/share/consolefonts/default8x16.psf.gz", R_OK) == 0 &&
         access("/usr/share/consolefonts/Uni2-VGA8.psf.gz", R_OK) == 0;
}

// Video memory of rows x 80 cells that a test fills.
struct Cells {
  explicit Cells(int rows = 25) : rows(rows), bytes(size_t(rows) * 160, 0) {
    for (size_t i = 1; i < bytes.size(); i += 2) bytes[i] = 0x07;
  }
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    bytes[size_t(row * 80 + col) * 2] = ch;
    bytes[size_t(row * 80 + col) * 2 + 1] = attr;
  }
  Frame frame() const {
    Frame f;
    f.cells = bytes.data();
    f.rows = rows;
    return f;
  }
  int rows;
  std::vector<uint8_t> bytes;
};

class WindowTest : public ::testing::Test {
 protected:
  // SDL reads the driver's name itself; the window is told it was asked for.
  static Settings offscreen() {
    Settings s;
    s.video_driver = "offscreen";
    return s;
  }
  void SetUp() override {
    if (!fonts_installed()) GTEST_SKIP() << "console fonts not installed";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    ASSERT_TRUE(window.open(error)) << error;
    ASSERT_TRUE(load_vga_fonts("/usr/share/consolefonts", fonts, error)) << error;
    window.set_time_for_test(0);
    window.set_window_size(640, 400);
    pump();
  }
  // Lets the window take its events (a resize, pushed input).
  std::vector<InputEvent> pump() {
    std::vector<InputEvent> got, more;
    for (int i = 0; i < 20; ++i) {
      more.clear();
      window.poll(0, more);
      got.insert(got.end(), more.begin(), more.end());
    }
    return got;
  }
  std::vector<uint32_t> pixels() {
    std::vector<uint32_t> p;
    EXPECT_TRUE(window.read_pixels(p, w, h));
    return p;
  }
  // Whether the cell at (row, col) shows glyph rows in fg on bg, at scale s from (x0, y0).
  ::testing::AssertionResult cell_is(const std::vector<uint32_t>& p, int row, int col, const VgaFont& font,
                                     uint8_t ch, uint32_t fg, uint32_t bg, int s = 1, int x0 = 0, int y0 = 0,
                                     uint16_t solid_lines = 0) {
    const int ch_h = font.height;
    for (int y = 0; y < ch_h * s; ++y)
      for (int x = 0; x < 8 * s; ++x) {
        int gy = y / s, gx = x / s;
        bool on = (solid_lines >> gy) & 1 || (font.rows[ch][gy] << gx) & 0x80;
        uint32_t want = on ? fg : bg;
        uint32_t got = p[size_t(y0 + row * ch_h * s + y) * size_t(w) + size_t(x0 + col * 8 * s + x)];
        if (got != want)
          return ::testing::AssertionFailure() << "cell " << row << "," << col << " code " << int(ch) << " pixel "
                                               << x << "," << y << ": " << std::hex << got << " not " << want;
      }
    return ::testing::AssertionSuccess();
  }
  Window window{offscreen()};
  VgaFonts fonts;
  int w = 0, h = 0;
};

}  // namespace host::window::test
