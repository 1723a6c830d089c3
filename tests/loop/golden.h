#pragma once
#include <string>

#include "support/machine.h"

namespace kob::test {

// The whole 80 x 25 screen as a readable picture: the text (code page 437 shown
// as its Unicode glyphs), then the attributes one letter per cell, then the
// legend of the letters.
std::string screen_picture(const TestMachine& m);

// Compares the screen with tests/loop/golden/<name>.txt cell for cell. With
// KOB_UPDATE_GOLDEN=1 in the environment the file is written instead.
void expect_golden_screen(const TestMachine& m, const std::string& name);

}  // namespace kob::test
