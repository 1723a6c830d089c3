#pragma once
#include <string>
#include <string_view>

namespace host::terminal {

// The bytes that set the terminal's title to text (UTF-8), shown as
// common::shown_text shows it: a host name may hold any byte.
std::string title_sequence(std::string_view text);

}  // namespace host::terminal
