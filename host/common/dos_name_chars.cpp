/*
 * Tests the ranges first, then a punctuation list; zero is excluded because strchr would match the
 * terminator.
 */
#include "host/common/dos_name_chars.h"

#include <cstring>

namespace host::common {

bool dos_name_char(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80 ||
         (c && strchr("$%'-_@~`!(){}^#&", c));
}

}  // namespace host::common
