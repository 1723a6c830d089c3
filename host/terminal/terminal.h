#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/api/display.h"
#include "host/api/input.h"
#include "host/api/settings.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/input_parser.h"
#include "host/terminal/linux_console.h"
#include "host/terminal/probe.h"
#include "host/terminal/renderer.h"

namespace host::terminal {

// Thrown by the first present() or poll() when there is no terminal to take.
struct NoTerminal : std::runtime_error {
  NoTerminal() : std::runtime_error("standard input and output must be a terminal") {}
};

// The real terminal as display and input device. The terminal is taken at
// the first present() or poll(), not before: a program that only prints to
// its caller and ends never owns the screen, nor needs one.
class Terminal final : public Display, public Input {
 public:
  // What it can do is decided from the settings' TERM and COLORTERM (none: a
  // plain xterm's).
  Terminal(int in_fd, int out_fd, const Settings& settings = {});
  ~Terminal() override;
  void present(const Frame& frame) override;
  void suspend() override;
  void resume() override;
  void set_title(const std::string& title) override;
  void poll(int timeout_ms, std::vector<InputEvent>& out) override;

  const Capabilities& capabilities() const { return caps_; }

 private:
  using Clock = std::chrono::steady_clock;
  void take_first_time();
  void take_input(bool push_kitty);
  void take_screen();
  void push_kitty();
  void read_size();
  void redraw();
  void report_mouse(bool on);
  void show_title();
  void learn_from_replies();
  void wait_for_input(Clock::time_point deadline);
  void take_wake_up();
  void take_back_after_stop();
  void map_mouse(std::vector<InputEvent>& events) const;
  int elapsed_ms();
  bool read_input();
  void wait_for_replies();

  int in_fd_, out_fd_;
  int wake_[2] = {-1, -1};
  Capabilities caps_;
  InputParser parser_;
  Renderer renderer_;
  LinuxConsole console_;
  Probe probe_;
  std::deque<InputEvent> pending_;
  std::vector<InputEvent> scratch_;
  bool taken_ = false, input_taken_ = false, screen_taken_ = false;
  Clock::time_point last_time_;
  std::string out_buf_;
  std::string title_;
  bool title_pending_ = false;  // set since it was last sent: goes with the next frame
};

}  // namespace host::terminal
