/*
 * Turns a colour pair into one attribute byte or the console's colours.
 */
#include "ui/colors.h"

#include "ui/draw.h"

namespace kob {

int pair_attr(const ColorPair& p) { return (p.fg + p.bg) & 0xFF; }

void use_colors(Platform& pf, const ColorPair& p) { set_colors(pf, p.fg, p.bg); }

}  // namespace kob
