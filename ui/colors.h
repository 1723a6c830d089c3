#pragma once
#include "platform/types.h"

namespace kob {

struct Platform;

struct ColorPair {
  i16 fg;
  i16 bg;
};

// Seven colour pairs, in this order; applied as console colours or as one
// attribute byte, the low byte of fg + bg.
struct ColorScheme {
  ColorPair keys_color{12, 0};
  ColorPair label_color{10, 0};
  ColorPair title_color{12, 1};
  ColorPair status_color{11, 0};
  ColorPair list_color{13, 0};
  ColorPair bar_color{15, 26};
  ColorPair dialog_color{15, 0};
};

// A colour pair as one attribute byte for direct writes, and as console colours.
int pair_attr(const ColorPair& p);
void use_colors(Platform& pf, const ColorPair& p);

}  // namespace kob
