#include "host/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/common/shift_pacing.h"
#include "host/common/write_all.h"
#include "host/terminal/signals.h"
#include "host/terminal/title.h"
#include "host/terminal/tty.h"

namespace host::terminal {
namespace {

// Each mode as it is set and as it is undone.
constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Meta and Alt as an Esc before the key, not as a character with its top bit set.
constexpr const char* kMetaEscOn = "\x1b[?1036h\x1b[?1039h";
constexpr const char* kMetaEscOff = "\x1b[?1039l\x1b[?1036l";
// The terminal keeps the user's title on its own stack meanwhile.
constexpr const char* kTitlePush = "\x1b[22;0t";
constexpr const char* kTitlePop = "\x1b[23;0t";
constexpr const char* kFocusOn = "\x1b[?1004h";
constexpr const char* kFocusOff = "\x1b[?1004l";
constexpr const char* kAltScreenOn = "\x1b[?1049h";
constexpr const char* kAltScreenOff = "\x1b[?1049l";
// Leaving: plain colours, the terminal's own cursor shape, the cursor shown;
// the Linux console sets its cursor shape its own way.
constexpr const char* kPlainCursor = "\x1b[0m\x1b[0 q";
constexpr const char* kPlainConsoleCursor = "\x1b[0m\x1b[?0c";
constexpr const char* kCursorRestore = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h";
constexpr const char* kConsoleCursorRestore = "\x1b[0m\x1b[?0c\x1b[?25h";

// Every mode a program started from here may leave behind, as a shell
// wants it: no mouse reports (X10, normal, button, any motion; UTF-8, SGR
// and urxvt coordinates), no focus reports, no bracketed paste, normal
// cursor keys, the main screen (1047, not 1049: that would move the cursor
// to where some program once saved it); a numeric keypad, no kitty keyboard
// flags on the current screen, ASCII in G0 and G0 in use. Then the cursor
// as the terminal has it, shown.
constexpr const char* kModesOff =
    "\x1b[?1;9;1000;1002;1003;1005;1006;1015;1004;2004;1047l\x1b>\x1b[=0;1u\x1b(B\x0f";
constexpr const char* kCursorShown = "\x1b[0 q\x1b[?25h";
constexpr const char* kConsoleCursorShown = "\x1b[?0c\x1b[?25h";

// At the end, how long replies to the queries may still take to come in.
constexpr int kLastRepliesMs = 200, kLastRepliesStepMs = 20;

void write_str(int fd, const std::string& s) { common::write_all(fd, s.data(), s.size()); }

}  // namespace

Terminal::Terminal(int in_fd, int out_fd, const Settings& settings)
    : in_fd_(in_fd), out_fd_(out_fd), renderer_(caps_), last_time_(Clock::now()) {
  caps_ = capabilities_from_environment(settings.colorterm.c_str(), settings.term.c_str());
}

Terminal::~Terminal() {
  if (taken_) {
    wait_for_replies();
    undo::undo_all();
    remove_signal_handlers();
  }
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void Terminal::take_first_time() {
  if (taken_) return;
  if (!isatty(in_fd_) || !isatty(out_fd_)) throw NoTerminal();
  taken_ = true;
  if (pipe(wake_) == 0) {
    for (int fd : wake_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  undo::attach(in_fd_, out_fd_);
  install_signal_handlers(wake_[1]);
  if (console_.open(in_fd_)) caps_.linux_console = true;
  parser_.set_rxvt(caps_.rxvt_keys);
  parser_.set_stand_ins(!caps_.linux_console);
  take_input(false);
  take_screen();
  write_str(out_fd_, Probe::kQueries);
  last_time_ = Clock::now();
}

void Terminal::take_input(bool with_kitty) {
  if (input_taken_) return;
  // Whatever ran on the terminal before (a child, or the shell while we
  // were stopped) may have left modes on; they go now and on every way out.
  const std::string off = std::string(kModesOff) + (caps_.cursor_shape ? kCursorShown : kConsoleCursorShown);
  undo::push(Undo::Modes, off.c_str(), off.c_str());
  undo::enter_raw_mode();
  undo::push(Undo::Focus, kFocusOn, kFocusOff);
  undo::push(Undo::Meta, kMetaEscOn, kMetaEscOff);
  if (with_kitty) push_kitty();
  input_taken_ = true;
}

// Until the reply is in, the flags are pushed anyway: a terminal without
// the protocol ignores both the push and its pop.
void Terminal::push_kitty() {
  if (probe_.decided() && !caps_.kitty_keyboard) return;
  undo::push(Undo::Kitty, Probe::kKittyPush, Probe::kKittyPop);
}

void Terminal::take_screen() {
  if (screen_taken_) return;
  // The main and the alternate screen keep separate flag stacks.
  bool kitty = undo::has(Undo::Kitty);
  undo::undo_to(Undo::Kitty);
  undo::push(Undo::AltScreen, kAltScreenOn, kAltScreenOff);
  undo::push(Undo::Cursor, "", caps_.cursor_shape ? kCursorRestore : kConsoleCursorRestore);
  if (kitty || !probe_.decided()) push_kitty();
  screen_taken_ = true;
  show_title();
  read_size();
  renderer_.invalidate();
}

void Terminal::read_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    renderer_.set_size(ws.ws_col, ws.ws_row);
}

void Terminal::present(const Frame& frame) {
  take_first_time();
  take_back_after_stop();
  take_screen();
  report_mouse(frame.mouse_col >= 0);
  out_buf_.clear();
  // A new title goes out with the frame that moved the bar: one write a key.
  if (title_pending_ && undo::has(Undo::Title)) out_buf_ += title_sequence(title_);
  title_pending_ = false;
  renderer_.render(frame, out_buf_);
  write_str(out_fd_, out_buf_);
}

// The driver shows its cursor exactly while the program's mouse is on; only
// then does the terminal report the mouse, else its clicks select text.
void Terminal::report_mouse(bool on) {
  if (!input_taken_ || on == undo::has(Undo::Mouse)) return;
  if (on) undo::push(Undo::Mouse, kMouseOn, kMouseOff);
  else undo::undo_one(Undo::Mouse);
}

void Terminal::redraw() {
  if (!screen_taken_ || !renderer_.has_frame()) return;
  out_buf_.clear();
  renderer_.redraw(out_buf_);
  write_str(out_fd_, out_buf_);
}

// The child continues below what the program last wrote, as on the PC: the
// main screen shows the frame's rows down to the cursor, the cursor where it was.
void Terminal::suspend() {
  if (!taken_ || !input_taken_) return;
  undo::undo_all();
  input_taken_ = screen_taken_ = false;
  pending_.clear();
  if (!renderer_.has_frame()) return;
  Capabilities plain = caps_;
  plain.sync_output = false;
  Renderer text(plain);
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) text.set_size(ws.ws_col, ws.ws_row);
  Frame f = renderer_.last_frame();
  f.rows = std::min(f.rows, f.cursor_row + 1);
  f.mouse_col = f.mouse_row = -1;
  f.cursor_hidden = false;
  std::string out;
  text.set_in_place(true);
  text.render(f, out);
  out += caps_.cursor_shape ? kPlainCursor : kPlainConsoleCursor;
  write_str(out_fd_, out);
}

void Terminal::resume() {
  if (!taken_) return;
  take_input(true);
  if (renderer_.has_frame()) report_mouse(renderer_.last_frame().mouse_col >= 0);
  last_time_ = Clock::now();
}

int Terminal::elapsed_ms() {
  Clock::time_point now = Clock::now();
  int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now - last_time_).count());
  if (ms > 0) last_time_ += std::chrono::milliseconds(ms);
  return ms;
}

void Terminal::learn_from_replies() {
  if (!probe_.decide(parser_, caps_)) return;
  if (!caps_.kitty_keyboard && undo::has(Undo::Kitty)) {
    undo::undo_to(Undo::Kitty);
    show_title();  // it lay above the flags
  }
}

void Terminal::set_title(const std::string& title) {
  title_ = title;
  if (undo::has(Undo::Title)) title_pending_ = true;
  else show_title();
}

void Terminal::show_title() {
  if (!screen_taken_ || title_.empty() || undo::has(Undo::Title)) return;
  undo::push(Undo::Title, kTitlePush, kTitlePop);
  write_str(out_fd_, title_sequence(title_));
}

// Reads what the terminal sent; false when it is gone.
bool Terminal::read_input() {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      parser_.feed(std::string_view(buf, size_t(n)), scratch_);
      if (size_t(n) < sizeof buf) return true;
      continue;
    }
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;
  }
}

void Terminal::poll(int timeout_ms, std::vector<InputEvent>& out) {
  take_first_time();
  take_back_after_stop();
  if (!pending_.empty()) {
    common::deliver_paced(pending_, out);
    return;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  for (;;) {
    wait_for_input(deadline);
    if (console_.available() && input_taken_ && console_.poll_shift(scratch_))
      parser_.set_legacy_mods(console_.mods());
    if (!scratch_.empty()) {
      map_mouse(scratch_);
      pending_.insert(pending_.end(), scratch_.begin(), scratch_.end());
      scratch_.clear();
      common::deliver_paced(pending_, out);
      return;
    }
    if (Clock::now() >= deadline) return;
  }
}

// Waits for the terminal, a resize or the next decision of the parser, and
// puts what came into scratch_.
void Terminal::wait_for_input(Clock::time_point deadline) {
  // Rounded up: a wait rounded down to 0 would spin through the last millisecond.
  int wait = int(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
  wait = std::max(0, wait);
  int pt = parser_.timeout_ms();
  if (pt >= 0) wait = std::min(wait, pt);
  if (console_.available()) wait = std::min(wait, LinuxConsole::kPollMs);
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  int nfds = wake_[0] >= 0 ? 2 : 1;
  int r = input_taken_ ? ::poll(fds, nfds, wait) : ::poll(fds + 1, nfds - 1, wait);
  if (!input_taken_) {
    fds[1].revents = fds[0].revents;
    fds[0].revents = 0;
  }
  int ms = elapsed_ms();
  probe_.elapse(ms);
  scratch_.clear();
  if (r > 0 && nfds == 2 && (fds[1].revents & POLLIN)) take_wake_up();
  if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    // The terminal is gone: end as a hang-up would.
    if (!read_input() || (fds[0].revents & (POLLHUP | POLLERR) && !(fds[0].revents & POLLIN))) raise(SIGHUP);
  } else {
    // Only a wait that brought nothing ends a sequence: bytes that came while
    // the program was busy elsewhere are its rest, however long it was away.
    parser_.elapse(ms, scratch_);
  }
  learn_from_replies();
}

// The signal handlers wake us through the pipe: a resize or a continue.
void Terminal::take_wake_up() {
  char b[64];
  bool resized = false;
  for (ssize_t n; (n = ::read(wake_[0], b, sizeof b)) > 0;)
    resized = resized || std::find(b, b + n, 'w') != b + n;
  take_back_after_stop();
  if (resized) {
    read_size();
    redraw();
  }
}

// After a stop the terminal is the shell's (SIGTSTP gave it back; after
// SIGSTOP the shell may have reset it): what was taken is taken afresh, and
// the whole screen drawn again. A terminal handed to a child stays the child's.
void Terminal::take_back_after_stop() {
  if (!taken_ || !take_continued()) return;
  bool input = input_taken_, screen = screen_taken_;
  undo::undo_all();
  input_taken_ = screen_taken_ = false;
  if (input) take_input(true);
  if (input && renderer_.has_frame()) report_mouse(renderer_.last_frame().mouse_col >= 0);
  if (screen) {
    take_screen();
    redraw();
  }
}

// Terminal cells to screen cells, through the offset of a centred screen;
// while the notice stands in for the screen there is nothing to point at.
void Terminal::map_mouse(std::vector<InputEvent>& events) const {
  const bool known = renderer_.has_frame();
  int cols = known ? renderer_.last_frame().cols : kPcCols, rows = known ? renderer_.last_frame().rows : kPcRows;
  Layout layout = renderer_.layout();
  auto is_mouse = [](const InputEvent& e) { return e.kind == InputEvent::Kind::Mouse; };
  if (!layout.fits) {
    events.erase(std::remove_if(events.begin(), events.end(), is_mouse), events.end());
    return;
  }
  for (InputEvent& e : events)
    if (is_mouse(e)) terminal_to_screen(layout, cols, rows, e.col, e.row);
}

void Terminal::wait_for_replies() {
  // Replies still on their way would land in the shell: let them come here.
  int waited = 0;
  while (probe_.awaiting(parser_) && waited < kLastRepliesMs && input_taken_) {
    pollfd p{in_fd_, POLLIN, 0};
    int r = ::poll(&p, 1, kLastRepliesStepMs);
    waited += kLastRepliesStepMs;
    scratch_.clear();
    if (r > 0 && !read_input()) break;
  }
}

}  // namespace host::terminal
