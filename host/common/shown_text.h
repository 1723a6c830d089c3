#pragma once
#include <string>
#include <string_view>

namespace host::common {

// Text from outside (a host name) as a title may show it: every control
// character, C1 code and byte that is no UTF-8 becomes '?', so that a name
// can never end the title and speak to the terminal; so does every invisible
// format character (bidirectional controls, zero-width characters, the byte
// order mark...), so that a name can never be shown as another.
std::string shown_text(std::string_view text);

}  // namespace host::common
