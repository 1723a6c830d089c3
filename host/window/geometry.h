#pragma once
#include <algorithm>

namespace host::window {

// Where the 640 x 400 PC screen sits in a window: the largest whole scale
// that fits (at least 1), centred, black around it.
struct Placement {
  int scale = 1, x = 0, y = 0;
};

inline Placement place(int window_w, int window_h, int screen_w = 640, int screen_h = 400) {
  Placement p;
  p.scale = std::max(1, std::min(window_w / screen_w, window_h / screen_h));
  p.x = (window_w - screen_w * p.scale) / 2;
  p.y = (window_h - screen_h * p.scale) / 2;
  return p;
}

}  // namespace host::window
