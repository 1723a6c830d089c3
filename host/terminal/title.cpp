#include "host/terminal/title.h"

#include "host/common/shown_text.h"

namespace host::terminal {

std::string title_sequence(std::string_view text) { return "\x1b]2;" + common::shown_text(text) + "\x1b\\"; }

}  // namespace host::terminal
