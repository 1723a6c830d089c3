#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/api/display.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/layout.h"

namespace host::terminal {

// Turns frames into terminal bytes. Remembers what the terminal shows (cells,
// cursor, current attribute) so that a frame costs only its changed cells,
// the cheapest cursor moves and the attribute differences; keeps the last
// frame, to draw it again when the terminal was lost.
class Renderer {
 public:
  explicit Renderer(const Capabilities& caps) : caps_(caps) {}

  // The terminal's size; a change forgets what it shows.
  void set_size(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // The frame at the top-left corner, cut to the terminal: the text left on
  // the main screen for a child program.
  void set_in_place(bool on) { in_place_ = on; }
  // Another program used the terminal: the next frame clears and redraws all.
  void invalidate();

  // Appends the bytes that make the terminal show frame: centred on black
  // in a larger terminal, a notice instead in a smaller one.
  void render(const Frame& frame, std::string& out);
  // The last frame rendered again, e.g. after a resize or an invalidate().
  void redraw(std::string& out);
  bool has_frame() const { return have_frame_; }
  // The last frame rendered; its cells are the renderer's own copy.
  const Frame& last_frame() const { return last_; }

  // Where the last frame sits on the terminal (a screen of 80 x 25 before
  // the first): what the terminal's cells point at.
  Layout layout() const;

  // The SGR colour parameters of a PC attribute, as this terminal takes them.
  std::string colour_params(uint8_t attr) const;

 private:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr uint32_t kErasedFg = 0x1000000;  // a blank whose foreground is not known
  Layout layout_of(const Frame& f) const;
  std::string fg_params(uint8_t attr) const;
  std::string bg_params(uint8_t attr) const;
  // What the terminal shows at (row, col), a cell of the frame's place, as
  // far as known.
  uint32_t& shown(int row, int col) { return shown_[index(row, col)]; }
  uint32_t shown(int row, int col) const { return shown_[index(row, col)]; }
  size_t index(int row, int col) const { return size_t(row - top_) * size_t(shown_cols_) + size_t(col - left_); }
  bool in_frame(int row, int col) const {
    return row >= top_ && col >= left_ && row < top_ + shown_rows_ && col < left_ + shown_cols_;
  }
  // Sizes what is remembered to the frame: the terminal around it may be of any size.
  void fit_to(const Frame& f);
  // The black margin around a frame centred in a larger terminal.
  bool has_margin(const Frame& f) const { return !in_place_ && (cols_ > f.cols || rows_ > f.rows); }
  // Whether terminal cell (row, col) already looks as the frame wants it.
  bool shows(const Frame& f, int row, int col) const;
  void keep(const Frame& f);
  int erasable_run(const Frame& f, int row, int col, int cols) const;
  void erase(int n, uint8_t attr, std::string& out);
  void render_row(const Frame& f, int row, int from, int cols, std::string& out);
  void move_to(const Frame& f, int row, int col, std::string& out);
  void set_attr(uint8_t attr, std::string& out);
  void put_cell(uint8_t ch, uint8_t attr, bool exact, std::string& out);
  // Whether terminal cell (row, col) holds the cursor or the mouse cell.
  bool exact_at(const Frame& f, int row, int col) const;
  static bool looks_same(uint32_t shown, uint32_t wanted, bool exact);
  // What terminal cell (row, col) should show.
  uint32_t wanted(const Frame& f, int row, int col) const;
  void clear(const Frame& f, std::string& out);
  void render_notice(const Layout& layout, std::string& out);
  void show_cursor(const Frame& f, std::string& out);

  const Capabilities& caps_;
  int cols_ = 80, rows_ = 25;
  // Per cell of the frame's place on the terminal: char | attr << 8, or kUnknown.
  // The margin is erased with the screen and never drawn again.
  std::vector<uint32_t> shown_;
  int shown_cols_ = 0, shown_rows_ = 0;
  std::vector<int> first_change_;  // per row of a frame being drawn
  std::vector<uint8_t> last_cells_;  // the cells of the last frame rendered
  Frame last_;                       // it, its cells in last_cells_
  bool have_frame_ = false;
  bool on_screen_ = false;           // the terminal shows last_ as shown_ says
  bool cleared_ = false;         // the screen is known to hold what shown_ says
  int cur_row_ = -1, cur_col_ = -1;  // -1: not known
  int attr_ = -1;                    // -1: not known
  int cursor_visible_ = -1;          // -1: not known
  int cursor_style_ = -1;
  int left_ = 0, top_ = 0;  // where the frame sits on the terminal
  bool in_place_ = false;
  std::string notice_;      // the notice shown instead of the frame, if any
};

}  // namespace host::terminal
