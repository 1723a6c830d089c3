#pragma once

namespace host::interpreter {

// What DOS's interpreter says of a line that names nothing it can run.
inline constexpr const char* kBadCommand = "Bad command or file name\n";

}  // namespace host::interpreter
