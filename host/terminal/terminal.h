#pragma once
#include "host/api/display.h"
#include "host/api/input.h"

namespace host::terminal {

// The real terminal as display and input device.
class Terminal final : public Display, public Input {
 public:
  Terminal(int in_fd, int out_fd);
  ~Terminal() override;
  void present(const Frame& frame) override;
  void suspend() override;
  void resume() override;
  void poll(int timeout_ms, std::vector<InputEvent>& out) override;

 private:
  int in_fd_, out_fd_;
};

}  // namespace host::terminal
