#pragma once
#include <cstdint>

namespace host::common {

// Whether a byte may stand in a DOS file name: letters, digits, the code
// page's upper half and a few punctuation marks; not blanks, separators,
// wildcards or + , ; = [ ] which DOS reads as syntax.
bool dos_name_char(uint8_t byte);

}  // namespace host::common
