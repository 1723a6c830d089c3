// Child programs inside the window: a pseudo-terminal drawn on the PC screen.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "host/common/unique_fd.h"
#include "host/sdl/sdl_library.h"
#include "host/window/child_screen.h"
#include "host/window/window.h"

namespace host::window {
namespace {

// With the cursor hidden nothing blinks: the child's output alone wakes the loop.
constexpr int kWaitForeverMs = 1000;
// The child's output that may wait for the screen: enough for a screenful
// many times over, little enough that a flood costs no memory.
constexpr size_t kBacklogBytes = 65536;

}  // namespace

// The child's terminal: a pseudo-terminal of 80 x 25 that starts on the
// program's last screen.
void Window::suspend() {
  const BusyWatch::Call call(busy_);
  close_child();
  pending_.clear();
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
    close_child();
    return;
  }
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    close_child();
    return;
  }
  winsize ws{};
  ws.ws_row = ChildScreen::kRows;
  ws.ws_col = ChildScreen::kCols;
  ioctl(master_, TIOCSWINSZ, &ws);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  Frame start = last_frame_;
  if (!have_frame_) start = Frame{};
  child_ = std::make_unique<ChildScreen>(start);
  draw(child_->frame(), false);
}

void Window::close_child() {
  child_.reset();
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

// The child's last screen stays, as a PC screen keeps a program's output,
// until the program draws again: its next present draws its screen whole.
void Window::resume() {
  const BusyWatch::Call call(busy_);
  if (child_) {
    const Frame& last = child_->frame();
    last_cells_.assign(last.cells, last.cells + size_t(last.cols) * size_t(last.rows) * 2);
    last_frame_ = last;
    last_frame_.cells = last_cells_.data();
    have_frame_ = true;
  }
  close_child();
  screen_->invalidate();
}

void Window::write_to_child() {
  std::string in = child_->take_input();
  const char* p = in.data();
  size_t left = in.size();
  while (left > 0) {
    ssize_t n = ::write(master_, p, left);
    if (n <= 0) break;  // a child that reads nothing loses what it did not read
    p += n;
    left -= size_t(n);
  }
}

// What the child wrote waits for the event loop in a backlog of bounded size:
// while it is full the reader stops reading, and the pty holds the child back.
void Window::serve(int ended_fd) {
  const BusyWatch::Call call(busy_);
  if (!child_ || master_ < 0 || !window_) return;
  child_ended_ = false;
  child_output_.clear();
  int nudge[2];
  if (pipe2(nudge, O_CLOEXEC | O_NONBLOCK) != 0) return;
  const common::UniqueFd nudge_read(nudge[0]), nudge_write(nudge[1]);
  std::atomic<bool> stop{false};
  // The child's output and its end wake the event loop, which alone may touch the window.
  std::thread reader([this, ended_fd, &stop, nudge_fd = nudge[0]] {
    char buf[4096];
    for (;;) {
      size_t room;
      {
        std::lock_guard<std::mutex> lock(child_mutex_);
        room = kBacklogBytes - std::min(kBacklogBytes, child_output_.size());
      }
      pollfd fds[3] = {{nudge_fd, POLLIN, 0}, {ended_fd, POLLIN, 0}, {room > 0 ? master_ : -1, POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0) continue;
      if (fds[0].revents) {
        while (::read(nudge_fd, buf, sizeof buf) > 0) {
        }
        if (stop) return;
      }
      bool wake = false;
      if (fds[2].revents & POLLIN) {
        ssize_t n = ::read(master_, buf, std::min(room, sizeof buf));
        if (n > 0) {
          std::lock_guard<std::mutex> lock(child_mutex_);
          wake = child_output_.empty();  // else the loop has a wake-up coming already
          child_output_.append(buf, size_t(n));
        }
      }
      if (fds[1].revents) child_ended_ = wake = true;
      if (wake) {
        SDL_Event e{};
        e.type = wake_event_;
        sdl_->SDL_PushEvent(&e);
      }
      if (child_ended_) return;
    }
  });
  std::string out;
  while (!child_ended_) {
    SDL_Event e;
    int wait = child_->frame().cursor_hidden ? kWaitForeverMs : ms_to_next_phase();
    if (sdl_->SDL_WaitEventTimeout(&e, wait)) {
      do {
        if (e.type != wake_event_) handle(e);
      } while (sdl_->SDL_PollEvent(&e));
    }
    bool was_full;
    {
      std::lock_guard<std::mutex> lock(child_mutex_);
      was_full = child_output_.size() >= kBacklogBytes;
      out.swap(child_output_);
    }
    if (was_full) (void)!::write(nudge_write.get(), "r", 1);  // room again: read on
    if (!out.empty()) child_->feed(out.data(), out.size());
    out.clear();
    write_to_child();
    draw(child_->frame(), false);
  }
  stop = true;
  (void)!::write(nudge_write.get(), "x", 1);
  reader.join();
  // What the child wrote last.
  {
    std::lock_guard<std::mutex> lock(child_mutex_);
    child_->feed(child_output_.data(), child_output_.size());
    child_output_.clear();
    child_output_.shrink_to_fit();
  }
  char buf[4096];
  ssize_t n;
  while ((n = ::read(master_, buf, sizeof buf)) > 0) child_->feed(buf, size_t(n));
  draw(child_->frame(), false);
  // Keys for the program: the shift changes made while the child ran.
  pending_.insert(pending_.end(), scratch_.begin(), scratch_.end());
  scratch_.clear();
}

// As the terminal's line discipline would pass it: a line feed is CR LF.
void Window::show(std::string_view text) {
  if (!child_) return;
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  child_->feed(out.data(), out.size());
  draw(child_->frame(), false);
}

}  // namespace host::window
