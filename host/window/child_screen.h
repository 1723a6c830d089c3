#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/api/display.h"

struct VTerm;
struct VTermScreen;

namespace host::window {

// A child program's terminal drawn on the PC screen: its output interpreted
// by libvterm into cells of code page 437 and VGA colours, the window's keys
// encoded for it. It starts on the program's last screen, the cursor where
// the program left it, as a DOS shell would continue.
class ChildScreen {
 public:
  static constexpr int kCols = 80, kRows = 25;

  explicit ChildScreen(const Frame& start);
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  // What the child wrote.
  void feed(const char* data, size_t n);
  // A key pressed in the window (SDL's key code and modifier bits) and text typed.
  void key(SDL_Keycode sym, uint16_t sdl_mods);
  void text(const char* utf8);
  // The bytes for the child's input that the keys made.
  std::string take_input();

  // The screen as a frame (valid until the next call).
  const Frame& frame();

  // Used by libvterm's callbacks.
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  void append_input(const char* s, size_t n) { input_.append(s, n); }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::vector<uint8_t> cells_;
  Frame frame_;
  bool cursor_visible_ = true;
  std::string input_;
};

}  // namespace host::window
