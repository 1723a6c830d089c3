#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/api/child_terminal.h"
#include "host/api/display.h"
#include "host/api/input.h"
#include "host/api/settings.h"
#include "host/window/busy_watch.h"
#include "host/window/geometry.h"
#include "host/window/keyboard.h"
#include "host/window/text_screen.h"
#include "host/window/vga_font.h"
#include "host/window/x11_present.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace host::sdl {
struct Library;
}

namespace host::window {

class ChildScreen;

// A window of its own as the PC's display, keyboard and mouse: the video
// memory as a VGA text screen, the real keys and modifiers, and child
// programs on a pseudo-terminal drawn on that screen.
class Window final : public Display, public Input, public ChildTerminal {
 public:
  // The settings tell whether the user named SDL's video driver.
  explicit Window(const Settings& settings);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads the fonts and opens the window; false with a reason when either fails.
  bool open(std::string& error);

  void present(const Frame& frame) override;
  void suspend() override;
  void resume() override;
  void set_title(const std::string& title) override;
  void poll(int timeout_ms, std::vector<InputEvent>& out) override;

  int child_fd() override { return slave_; }
  void serve(int ended_fd) override;
  void show(std::string_view text) override;
  // What the child's terminal understands: libvterm follows xterm.
  const char* terminal_type() const override { return "xterm-256color"; }

  // Asks for a window of w x h pixels (the user's resize does the same).
  void set_window_size(int w, int h);

  // For tests: the window's own pixels (0xRRGGBB), its size, and the screen at 1:1.
  bool read_pixels(std::vector<uint32_t>& out, int& w, int& h);
  const TextScreen& screen() const { return *screen_; }
  // For tests: the blink clock, in milliseconds since the window opened.
  void set_time_for_test(int64_t ms) { test_ms_ = ms; }

  // Where a window pixel falls on the screen, in cells (clamped to the screen).
  void cell_at(int x, int y, int& col, int& row) const;

 private:
  using Clock = std::chrono::steady_clock;
  int64_t now_ms() const;
  int phase() const;
  int ms_to_next_phase() const;
  void draw(const Frame& f, bool full);
  void redraw_all();
  void handle(const SDL_Event& e);
  void hang_up();
  void look_after();
  void write_to_child();
  void close_child();

  bool driver_asked_ = false;  // a driver that shows nothing is taken only when asked for
  const sdl::Library* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Surface* screen_surface_ = nullptr;
  X11Present x11_;
  VgaFonts fonts_;
  std::unique_ptr<TextScreen> screen_;
  Keyboard keyboard_;
  Placement place_;
  std::vector<uint8_t> last_cells_;
  Frame last_frame_;
  bool have_frame_ = false;
  int drawn_phase_ = -1;
  bool pointer_hidden_ = false;
  int mouse_col_ = -1, mouse_row_ = -1;
  std::deque<InputEvent> pending_;
  std::vector<InputEvent> scratch_;
  Clock::time_point start_ = Clock::now();
  int64_t test_ms_ = -1;
  uint32_t wake_event_ = 0;
  // A child program's terminal, between suspend and resume.
  std::unique_ptr<ChildScreen> child_;
  int master_ = -1, slave_ = -1;
  std::mutex child_mutex_;
  std::string child_output_;  // the backlog: at most a bounded size, see serve
  std::atomic<bool> child_ended_{false};
  // Declared last, so that its thread ends before anything it looks at.
  BusyWatch busy_;
};

}  // namespace host::window
