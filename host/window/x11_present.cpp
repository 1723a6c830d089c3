/*
 * Draws parts of SDL's window surface straight onto its X11 window, with libX11 calls looked up at
 * run time. open() stores the display, window, visual, depth and graphics context together once
 * its last check has passed, so a non-null gc_ alone tells put() and close() that the rest is
 * there. put() wraps the surface's pixels in a short-lived XImage without copying them, then sends
 * the given rects.
 */
#include "host/window/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <type_traits>

#include "host/sdl/sdl_library.h"

namespace host::window {

// libX11's calls, from the copy SDL has loaded already.
struct X11Calls {
  decltype(&::XCreateGC) create_gc = nullptr;
  decltype(&::XFreeGC) free_gc = nullptr;
  decltype(&::XGetWindowAttributes) window_attributes = nullptr;
  decltype(&::XCreateImage) create_image = nullptr;
  decltype(&::XPutImage) put_image = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

namespace {

// The lookup runs once and its result is kept, a failure included. The library handle stays open,
// since the pointers must remain valid.
const X11Calls* x11_calls() {
  static const X11Calls* calls = []() -> const X11Calls* {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static X11Calls c;
    auto load = [lib](auto& f, const char* name) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name)); };
    load(c.create_gc, "XCreateGC");
    load(c.free_gc, "XFreeGC");
    load(c.window_attributes, "XGetWindowAttributes");
    load(c.create_image, "XCreateImage");
    load(c.put_image, "XPutImage");
    load(c.flush, "XFlush");
    // One missing call rejects the whole table, so callers test only the table.
    bool all = c.create_gc && c.free_gc && c.window_attributes && c.create_image && c.put_image && c.flush;
    return all ? &c : nullptr;
  }();
  return calls;
}

}  // namespace

X11Present::~X11Present() { close(); }

// Clearing gc_ lets the destructor run this again after an explicit close without a second free.
void X11Present::close() {
  if (gc_) calls_->free_gc(static_cast<Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
}

void X11Present::open(const sdl::Library* sdl, SDL_Window* window) {
  // Not in host/sdl's table: its header brings Xlib's names to every user of SDL.
  void* sdl_lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  auto wm_info = sdl_lib ? reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(dlsym(sdl_lib, "SDL_GetWindowWMInfo")) : nullptr;
  if (sdl_lib) dlclose(sdl_lib);  // a reference of our own: SDL stays loaded
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct it may fill, so it is set before the
  // call.
  SDL_VERSION(&info.version);
  if (!sdl || !wm_info || !wm_info(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const X11Calls* calls = x11_calls();
  if (!calls) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attrs{};
  if (!calls->window_attributes(display, info.info.x11.window, &attrs)) return;
  GC gc = calls->create_gc(display, info.info.x11.window, 0, nullptr);
  if (!gc) return;
  calls_ = calls;
  display_ = display;
  window_ = info.info.x11.window;
  gc_ = gc;
  visual_ = attrs.visual;
  depth_ = attrs.depth;
}

bool X11Present::put(const SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (!gc_ || surface->format->BytesPerPixel != 4) return false;
  Display* display = static_cast<Display*>(display_);
  // The surface is laid out as the window's visual: SDL made it so for its own updates.
  XImage* image = calls_->create_image(display, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, 0,
                                       static_cast<char*>(surface->pixels), unsigned(surface->w),
                                       unsigned(surface->h), 32, surface->pitch);
  if (!image) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    calls_->put_image(display, window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h));
  }
  // Xlib queues the requests; the flush sends them without waiting for a reply, as XSync would.
  calls_->flush(display);
  image->data = nullptr;  // the surface's, not the image's to free
  // XDestroyImage is a macro for this call, so it needs no entry in X11Calls.
  image->f.destroy_image(image);
  return true;
}

}  // namespace host::window
