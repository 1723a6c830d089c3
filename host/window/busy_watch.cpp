#include "host/window/busy_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>

#include "host/common/os_calls.h"
#include "host/common/temporary_files.h"

namespace host::window {
namespace {

// How long the program may be away before the window is looked after, and
// how often then: a close answered within a fraction of a second.
constexpr int kAwayMs = 250;
constexpr int kEveryMs = 100;

}  // namespace

BusyWatch::~BusyWatch() { stop(); }

bool BusyWatch::start(std::function<void()> look) {
  stop();
  alarm_.reset(common::os::alarm_descriptor());
  int fds[2];
  if (!alarm_.valid() || pipe2(fds, O_CLOEXEC) != 0) return alarm_.reset(), false;
  stop_read_.reset(fds[0]);
  stop_write_.reset(fds[1]);
  look_ = std::move(look);
  thread_ = std::thread([this] { run(); });
  return true;
}

void BusyWatch::stop() {
  if (!thread_.joinable()) return;
  (void)!::write(stop_write_.get(), "x", 1);
  thread_.join();
  alarm_.reset();
  stop_read_.reset();
  stop_write_.reset();
}

void BusyWatch::run() {
  // The ending signals go to the program's own thread, whose holds keep its
  // files safe; a hang-up seen here is sent on to it.
  const common::temporary_files::SignalsHeldBack held;
  for (;;) {
    pollfd fds[2] = {{alarm_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    uint64_t expiries;
    if (::read(alarm_.get(), &expiries, sizeof expiries) != sizeof expiries) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // A call that came meanwhile stopped the alarm; it has not returned yet.
    if (depth_ == 0) look_();
  }
}

BusyWatch::Call::Call(BusyWatch& w) : w_(w), lock_(w.mutex_) {
  if (w_.depth_++ == 0 && w_.alarm_.valid()) common::os::set_alarm(w_.alarm_.get(), 0, 0);
}

BusyWatch::Call::~Call() {
  if (--w_.depth_ == 0 && w_.alarm_.valid()) common::os::set_alarm(w_.alarm_.get(), kAwayMs, kEveryMs);
}

}  // namespace host::window
