#pragma once
#include <cstdint>
#include <vector>

#include "host/api/display.h"
#include "host/common/vga_colours.h"
#include "host/window/vga_font.h"

namespace host::window {

using host::common::kVgaColours;

// The PC screen in pixels: 640 x 400, 8 pixels a cell across, 16 rows a cell
// at 25 lines and 8 at 50. Pure: a frame and the blink phases in, pixels out.
class TextScreen {
 public:
  static constexpr int kWidth = 640, kHeight = 400;

  // A run of redrawn cells on one row.
  struct Span {
    int row, first, last;
  };

  explicit TextScreen(const VgaFonts& fonts);

  // Draws the cells that look different from the last draw and appends
  // where they are. blink_on: characters with the blink bit are shown;
  // cursor_on: the cursor's phase of its own blink.
  void draw(const Frame& f, bool blink_on, bool cursor_on, std::vector<Span>& changed);
  // The next draw draws every cell.
  void invalidate() { rows_ = 0; }

  const uint32_t* pixels() const { return pixels_.data(); }
  int cell_height() const { return cell_h_; }
  // Whether the last frame has anything whose look the phases change.
  bool blinks() const { return blinks_; }
  bool cursor_blinks() const { return cursor_blinks_; }

 private:
  // What a cell looks like: enough to tell whether it must be drawn again.
  struct Look {
    uint8_t ch = 0, attr = 0;
    uint16_t cursor = 0;  // lines of the cursor drawn over the cell
    bool drawn = true;
    bool operator==(const Look&) const = default;
  };
  void paint(int row, int col, Look look);

  const VgaFonts& fonts_;
  std::vector<uint32_t> pixels_;
  std::vector<Look> shown_;
  int rows_ = 0, cell_h_ = 16;
  bool blinks_ = false, cursor_blinks_ = false;
};

}  // namespace host::window
