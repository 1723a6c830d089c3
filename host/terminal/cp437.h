#pragma once
#include <cstdint>

namespace host::terminal {

// The Unicode code point of each code page 437 glyph, the control range
// included (the viewer shows any byte, so 0x01 is a face, not a control).
char32_t cp437_to_unicode(uint8_t ch);

// The code page 437 byte that shows code point cp, or -1 when none does.
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of code point cp; returns the bytes written (1..4).
int append_utf8(char32_t cp, char* out);

}  // namespace host::terminal
