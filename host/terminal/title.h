#pragma once
#include <string>
#include <string_view>

namespace host::terminal {

// The bytes that set the terminal's title to text (UTF-8). A host name may
// hold any byte: control characters, C1 codes and broken UTF-8 become '?',
// so that a name can never end the title and speak to the terminal.
std::string title_sequence(std::string_view text);

}  // namespace host::terminal
