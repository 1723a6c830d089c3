#pragma once

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace host::sdl {
struct Library;
}

namespace host::window {

struct X11Calls;

// Puts the changed parts of the window's surface on an X11 window with a
// request that wants no answer. SDL waits for the X server's answer to each
// update it sends, one more wake-up for every frame; the clock's frame each
// second would double what the idle program costs.
class X11Present {
 public:
  X11Present() = default;
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // Ready when the window is an X11 one and libX11 has the calls needed;
  // otherwise put() declines and SDL draws.
  void open(const sdl::Library* sdl, SDL_Window* window);
  // Lets go of the X server's resources; before SDL closes the display.
  void close();
  // The rects of surface, the window's own, onto the window. False when not ready.
  bool put(const SDL_Surface* surface, const SDL_Rect* rects, int count);

 private:
  const X11Calls* calls_ = nullptr;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  void* visual_ = nullptr;
  int depth_ = 0;
};

}  // namespace host::window
