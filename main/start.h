#pragma once
#include <cstdio>
#include <functional>

namespace start {

// The words every Linux user tries first, --help and --version, are answered
// on out before anything else, with no terminal and no tone; any other
// command line goes to run_program, whose own entry handles its words.
int run(int argc, const char* const* argv, std::FILE* out, const std::function<int()>& run_program);

extern const char* const kUsage;
extern const char* const kVersion;

}  // namespace start
