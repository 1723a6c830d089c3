#include "host/terminal/capabilities.h"

#include <cstring>

namespace host::terminal {

Capabilities capabilities_from_environment(const char* colorterm, const char* term) {
  Capabilities c;
  if (colorterm && (!strcmp(colorterm, "truecolor") || !strcmp(colorterm, "24bit"))) c.truecolor = true;
  if (term) {
    if (!strncmp(term, "rxvt", 4)) c.rxvt_keys = true;
    if (!strcmp(term, "linux")) {
      c.cursor_shape = false;
      c.truecolor = false;  // the console takes 24-bit colours but shows 16 of them
    }
  }
  return c;
}

}  // namespace host::terminal
