#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/screen_setup.h"
#include "loop/command_loop.h"
#include "loop/main_screen.h"
#include "panel/list_view.h"
#include "panel/scan.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"

namespace kob::test {

// The program's state as start-up leaves it before the command loop, on a
// headless machine whose C: is a temporary directory.
struct LoopSession {
  Kob& k() { return m.k(); }

  // The steps of start-up that come before the command loop.
  void start_up() {
    poke(k(), 0x40, 0x17, 0x0080);
    set_text_mode(k(), 3);  // the screen is ours even before screen_init draws
    screen_init(k());
    get_cwd(k(), k().app.memo_dir, sizeof k().app.memo_dir);
    draw_main_screen(k());
    scan_first_page(k());
    draw_list(k());
  }

  // Runs the command loop over the steps; the loop must end on its own (Esc).
  void run(std::initializer_list<Step> steps) {
    m.script(steps);
    command_loop(k());
  }
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) m.hw.input.add(s);
    command_loop(k());
  }

  // A listing of n plain files without touching the disk; the loop only
  // rescans after commands, so navigation works on it as it stands.
  void fake_listing(int n) {
    Panel& p = k().panel;
    for (int i = 0; i < n; ++i) {
      std::snprintf(p.file_table[i].name, sizeof p.file_table[i].name, "F%03d.TXT", i);
      std::snprintf(p.file_table[i].attr_text, sizeof p.file_table[i].attr_text, "....");
    }
    p.file_count = i16(n);
    p.page_top = 0;
    p.cursor_row = 0;
    p.cursor_index = 0;
  }

  TestMachine m;
};

class LoopTest : public ::testing::Test, public LoopSession {};

// Shift-state steps: press (the flag goes up) and release.
inline Step press(uint8_t bit) { return Step::shift(bit, 0); }
inline Step release(uint8_t bit) { return Step::shift(0, bit); }
inline Step tap_caps() { return Step::shift(0, 0, host::kCapsLock); }

}  // namespace kob::test
