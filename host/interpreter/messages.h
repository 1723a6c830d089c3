#pragma once

namespace host::interpreter {

// What DOS's command interpreter answers for a name it cannot run, whichever
// way of running it failed.
inline constexpr const char* kBadCommand = "Bad command or file name\n";

}  // namespace host::interpreter
