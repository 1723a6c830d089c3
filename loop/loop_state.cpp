/*
 * Points the base screen's redraw callback at this object, which must therefore stay at its
 * address.
 */
#include "loop/loop_state.h"

#include "loop/main_screen.h"

namespace kob {

LoopScreen::LoopScreen(const host::Bindings& bindings) : ViewerScreen(bindings) {
  Screen::draw_main_screen = [this] { kob::draw_main_screen(*this); };
}

}  // namespace kob
