#pragma once
#include <string>

// kob and its helpers (kob-window, kob-tones) find one another beside their
// own executable, as in the build tree, or where the install puts them: kob
// in bin, the helpers in libexec/kob.

// The helper `name` for the kob at own_executable; empty when there is none.
std::string sibling_program(const std::string& own_executable, const char* name);

// The kob a helper at own_executable belongs to; empty when there is none.
std::string kob_of_helper(const std::string& own_executable);
