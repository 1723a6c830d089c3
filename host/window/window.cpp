#include "host/window/window.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/common/quiet_stderr.h"
#include "host/common/shift_pacing.h"
#include "host/common/shown_text.h"
#include "host/sdl/sdl_library.h"
#include "host/window/child_screen.h"

namespace host::window {
namespace {

constexpr const char* kFontDir = "/usr/share/consolefonts";
// The VGA cursor blinks at about 4 Hz, blinking characters at half that.
constexpr int kPhaseMs = 125;
// How long a hang-up seen off the program's thread waits for that thread to end the run.
constexpr unsigned kHangUpWaitS = 5;
// The largest window allowed is at least the screen at this scale.
constexpr int kLargeScale = 4;

void no_log(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

Window::Window(const Settings& settings) : driver_asked_(!settings.video_driver.empty()) {}

Window::~Window() {
  busy_.stop();
  close_child();
  if (!sdl_) return;
  common::QuietStderr quiet;
  x11_.close();
  if (screen_surface_) sdl_->SDL_FreeSurface(screen_surface_);
  if (window_) sdl_->SDL_DestroyWindow(window_);
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(std::string& error) {
  if (!load_vga_fonts(kFontDir, fonts_, error)) return false;
  screen_ = std::make_unique<TextScreen>(fonts_);
  sdl_ = sdl::library();
  if (!sdl_) return error = "cannot load libSDL2-2.0.so.0", false;
  // What the display's libraries miss is not news on the terminal; what
  // matters comes back in SDL's error, which the caller reports.
  common::QuietStderr quiet;
  sdl_->SDL_LogSetOutputFunction(no_log, nullptr);
  // The program ends itself on its signals, and a file manager lets the screen saver be.
  sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The screen is drawn by the processor anyway: a plain shared-memory image,
  // not a 3D renderer with its threads and libraries.
  sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + sdl_->SDL_GetError();
    sdl_ = nullptr;
    return false;
  }
  // With no display SDL falls back to a driver that shows nothing: the run
  // would wait unseen for keys that cannot come. Only a caller who named
  // such a driver (the tests) gets it.
  const char* driver = sdl_->SDL_GetCurrentVideoDriver();
  if (driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) && !driver_asked_) {
    error = "no display to open a window on: DISPLAY and WAYLAND_DISPLAY are not set";
    sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_ = nullptr;
    return false;
  }
  // Twice the PC's size where the desktop has room for it.
  int scale = 2;
  SDL_DisplayMode mode{};
  if (sdl_->SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
    scale = std::clamp(std::min(mode.w * 9 / 10 / TextScreen::kWidth, mode.h * 9 / 10 / TextScreen::kHeight), 1, 2);
  window_ = sdl_->SDL_CreateWindow("KOB", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, TextScreen::kWidth * scale,
                                   TextScreen::kHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = std::string("cannot open a window: ") + sdl_->SDL_GetError();
    return false;
  }
  sdl_->SDL_SetWindowMinimumSize(window_, TextScreen::kWidth, TextScreen::kHeight);
  // The window's surface takes four bytes a pixel of the window, black
  // margins and all: whatever size is asked, no larger than the displays
  // together show, or than the screen at four times where they are small.
  int max_w = TextScreen::kWidth * kLargeScale, max_h = TextScreen::kHeight * kLargeScale;
  for (int i = 0, n = sdl_->SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b{};
    if (sdl_->SDL_GetDisplayBounds(i, &b) != 0) continue;
    max_w = std::max(max_w, b.x + b.w);
    max_h = std::max(max_h, b.y + b.h);
  }
  sdl_->SDL_SetWindowMaximumSize(window_, max_w, max_h);
  screen_surface_ = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(screen_->pixels()), TextScreen::kWidth,
                                                             TextScreen::kHeight, 32, TextScreen::kWidth * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
  if (!screen_surface_) {
    error = std::string("cannot draw in the window: ") + sdl_->SDL_GetError();
    return false;
  }
  x11_.open(sdl_, window_);
  wake_event_ = sdl_->SDL_RegisterEvents(1);
  sdl_->SDL_StartTextInput();
  start_ = Clock::now();
  redraw_all();
  busy_.start([this] { look_after(); });
  return true;
}

int64_t Window::now_ms() const {
  // A test time of zero or more replaces the clock, which makes the blink phases repeatable.
  if (test_ms_ >= 0) return test_ms_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
}

int Window::phase() const { return int(now_ms() / kPhaseMs); }

// Between 1 and 125, never 0: at 300 ms the phase is 2, with 75 ms left.
int Window::ms_to_next_phase() const { return int(kPhaseMs - now_ms() % kPhaseMs); }

// Draws what changed; full: the whole window again (after a resize or an expose).
void Window::draw(const Frame& f, bool full) {
  if (!window_) return;
  int p = phase();
  drawn_phase_ = p;
  std::vector<TextScreen::Span> spans;
  screen_->draw(f, (p & 2) == 0, (p & 1) == 0, spans);
  SDL_Surface* surface = sdl_->SDL_GetWindowSurface(window_);
  if (!surface) return;
  place_ = place(surface->w, surface->h);
  bool hide = f.mouse_col >= 0;
  if (hide != pointer_hidden_) {
    sdl_->SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    pointer_hidden_ = hide;
  }
  if (full) {
    sdl_->SDL_FillRect(surface, nullptr, 0);
    spans.clear();
    int rows = TextScreen::kHeight / screen_->cell_height();
    for (int r = 0; r < rows; ++r) spans.push_back({r, 0, 79});
  }
  std::vector<SDL_Rect> rects;
  const int h = screen_->cell_height(), s = place_.scale;
  for (const TextScreen::Span& span : spans) {
    SDL_Rect src{span.first * 8, span.row * h, (span.last - span.first + 1) * 8, h};
    SDL_Rect dst{place_.x + src.x * s, place_.y + src.y * s, src.w * s, src.h * s};
    SDL_Rect shown = dst;
    sdl_->SDL_UpperBlitScaled(screen_surface_, &src, surface, &dst);
    rects.push_back(shown);
  }
  if (full) sdl_->SDL_UpdateWindowSurface(window_);
  else if (!rects.empty() && !x11_.put(surface, rects.data(), int(rects.size())))
    sdl_->SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

void Window::redraw_all() {
  // A child's screen comes before the program's last frame; with neither, the window is black.
  if (child_) {
    draw(child_->frame(), true);
  } else if (have_frame_) {
    draw(last_frame_, true);
  } else if (window_) {
    SDL_Surface* surface = sdl_->SDL_GetWindowSurface(window_);
    if (surface) sdl_->SDL_FillRect(surface, nullptr, 0);
    sdl_->SDL_UpdateWindowSurface(window_);
  }
}

void Window::present(const Frame& frame) {
  const BusyWatch::Call call(busy_);
  size_t n = size_t(frame.cols) * size_t(frame.rows) * 2;
  last_cells_.assign(frame.cells, frame.cells + n);
  last_frame_ = frame;
  last_frame_.cells = last_cells_.data();
  have_frame_ = true;
  draw(last_frame_, false);
}

void Window::cell_at(int x, int y, int& col, int& row) const {
  int s = std::max(1, place_.scale), h = screen_ ? screen_->cell_height() : 16;
  // Undoes the placement: with a left border of 10 at scale 2, x = 330 gives pixel 160, column 20.
  // Points in the border go to the nearest edge cell.
  int px = (x - place_.x) / s, py = (y - place_.y) / s;
  int cols = have_frame_ ? std::min(last_frame_.cols, 80) : 80;
  int rows = have_frame_ ? last_frame_.rows : 25;
  col = std::clamp(x < place_.x ? 0 : px / 8, 0, cols - 1);
  row = std::clamp(y < place_.y ? 0 : py / h, 0, rows - 1);
}

// Closing the window ends the run as a hang-up of its terminal would. Sent
// to the process: a thread that holds SIGHUP back leaves it to the program's
// own, whose handler ends the run; this one waits for that a moment.
void Window::hang_up() {
  kill(getpid(), SIGHUP);
  sigset_t mine;
  if (pthread_sigmask(SIG_SETMASK, nullptr, &mine) == 0 && sigismember(&mine, SIGHUP)) sleep(kHangUpWaitS);
  _exit(128 + SIGHUP);  // SIGHUP was ignored: end all the same
}

// While the program is away (busy_): a close is a hang-up there too, and the
// window redraws when shown again. Keys and the rest wait for the program.
void Window::look_after() {
  sdl_->SDL_PumpEvents();
  SDL_Event events[16];
  if (sdl_->SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) hang_up();
  int n;
  while ((n = sdl_->SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0)
    for (int i = 0; i < n; ++i) handle(events[i]);
}

void Window::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: hang_up(); return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: redraw_all(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          // The locks may have changed while another window had the keys.
          SDL_Keymod m = sdl_->SDL_GetModState();
          keyboard_.sync_locks(m & KMOD_CAPS, m & KMOD_NUM, m & KMOD_SCROLL, scratch_);
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST: keyboard_.release_all(scratch_); break;
        case SDL_WINDOWEVENT_CLOSE: hang_up(); return;
        default: break;
      }
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      SDL_Keycode sym = e.key.keysym.sym;
      // Plain F11 belongs to the window: press and release both stop here, and repeats are ignored
      // so that holding it switches once. With a modifier it goes on as an ordinary key.
      if (sym == SDLK_F11 && !(e.key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT))) {
        if (down && !e.key.repeat) {
          bool full = sdl_->SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          sdl_->SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
      }
      // Marks where this key's events begin, so that the erase below spares those gathered
      // earlier.
      size_t before = scratch_.size();
      keyboard_.key(sym, down, e.key.repeat != 0, scratch_);
      if (child_) {
        // The child has the keys; the shift state still follows the real one.
        scratch_.erase(std::remove_if(scratch_.begin() + long(before), scratch_.end(),
                                      [](const InputEvent& ev) { return ev.kind == InputEvent::Kind::Key; }),
                       scratch_.end());
        // Thrown away: a chord left waiting would otherwise be sent to the program by the flush in
        // poll.
        std::vector<InputEvent> chord;
        keyboard_.flush(chord);  // the child's text comes from SDL itself
        if (down) child_->key(sym, e.key.keysym.mod);
      }
      return;
    }
    case SDL_TEXTINPUT:
      if (child_) child_->text(e.text.text);
      else keyboard_.text(e.text.text, scratch_);
      return;
    case SDL_MOUSEMOTION: {
      if (child_) return;
      int col, row;
      cell_at(e.motion.x, e.motion.y, col, row);
      // Movement is reported by cell, not by pixel.
      if (col == mouse_col_ && row == mouse_row_) return;
      mouse_col_ = col, mouse_row_ = row;
      scratch_.push_back(InputEvent::mouse(col, row));
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (child_) return;
      // Numbered left 0, right 1, middle 2; other buttons are dropped.
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) return;
      int col, row;
      cell_at(e.button.x, e.button.y, col, row);
      mouse_col_ = col, mouse_row_ = row;
      scratch_.push_back(InputEvent::mouse(col, row, button, e.type == SDL_MOUSEBUTTONDOWN));
      return;
    }
    default: return;
  }
}

void Window::poll(int timeout_ms, std::vector<InputEvent>& out) {
  const BusyWatch::Call call(busy_);
  if (!pending_.empty()) {
    common::deliver_paced(pending_, out);
    return;
  }
  if (!window_) return;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  for (;;) {
    // Rounded up: a wait that ends short of the deadline would spin on zero-length waits until it.
    int wait = int(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    wait = std::max(0, wait);
    if (have_frame_ && (screen_->blinks() || screen_->cursor_blinks())) wait = std::min(wait, ms_to_next_phase());
    SDL_Event e;
    if (sdl_->SDL_WaitEventTimeout(&e, wait)) {
      handle(e);
      while (sdl_->SDL_PollEvent(&e)) handle(e);
      keyboard_.flush(scratch_);
    }
    if (have_frame_ && phase() != drawn_phase_) draw(last_frame_, false);
    if (!scratch_.empty()) {
      pending_.insert(pending_.end(), scratch_.begin(), scratch_.end());
      scratch_.clear();
      common::deliver_paced(pending_, out);
      return;
    }
    if (Clock::now() >= deadline) return;
  }
}

void Window::set_window_size(int w, int h) {
  const BusyWatch::Call call(busy_);
  if (window_) sdl_->SDL_SetWindowSize(window_, w, h);
}

bool Window::read_pixels(std::vector<uint32_t>& out, int& w, int& h) {
  const BusyWatch::Call call(busy_);
  if (!window_) return false;
  SDL_Surface* s = sdl_->SDL_GetWindowSurface(window_);
  if (!s || s->format->BytesPerPixel != 4) return false;
  w = s->w, h = s->h;
  out.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    for (int x = 0; x < w; ++x) {
      uint32_t v = row[x];
      uint8_t r = uint8_t((v & s->format->Rmask) >> s->format->Rshift);
      uint8_t g = uint8_t((v & s->format->Gmask) >> s->format->Gshift);
      uint8_t b = uint8_t((v & s->format->Bmask) >> s->format->Bshift);
      out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
  }
  return true;
}

void Window::set_title(const std::string& title) {
  const BusyWatch::Call call(busy_);
  if (!window_) return;
  // A host name: shown as the terminal's title shows it, never as another.
  sdl_->SDL_SetWindowTitle(window_, title.empty() ? "KOB" : ("KOB - " + common::shown_text(title)).c_str());
}

}  // namespace host::window
