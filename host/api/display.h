#pragma once
#include <cstdint>
#include <string>

namespace host {

// What the display shows: the text cells of the virtual PC's video memory.
struct Frame {
  const uint8_t* cells = nullptr;  // rows x cols cells, 2 bytes each: code page 437 char, attribute
  int cols = 80;
  int rows = 25;
  int cursor_col = 0;  // 0-based
  int cursor_row = 0;
  bool cursor_hidden = true;
  uint8_t cursor_start = 6;  // scan lines of the cursor, 0..7 in an 8-line cell
  uint8_t cursor_end = 7;
  int mouse_col = -1;  // the mouse driver's cursor cell while it is shown, else -1
  int mouse_row = -1;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the frame; only what changed since the last present needs to be written.
  virtual void present(const Frame& frame) = 0;
  // Gives the real terminal to a child program (normal mode, main screen, visible cursor)...
  virtual void suspend() {}
  // ...and takes it back; the next present redraws everything.
  virtual void resume() {}
  // The title the display carries (UTF-8): the selected entry's host path;
  // called when it changes.
  virtual void set_title(const std::string& /*title*/) {}
};

}  // namespace host
