#pragma once
#include <string>

// A program of kob's own (kob-window, kob-tones) beside the executable, as in
// the build tree, or in libexec/kob under its prefix, as installed.
std::string sibling_program(const std::string& own_executable, const char* name);
