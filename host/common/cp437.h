#pragma once
#include <cstdint>

// Code page 437, the PC's character set, against Unicode.
namespace host::common {

// The character a byte stands for in text (names, files): ASCII below 0x80.
char32_t cp437_to_unicode(uint8_t byte);

// The glyph the PC's screen shows for a byte, the control range included
// (any byte is shown, so 0x01 is a face, not a control; 0x00 is a blank).
char32_t cp437_glyph(uint8_t byte);

// The byte that stands for code point cp, or -1 when the page lacks it.
int unicode_to_cp437(char32_t cp);

}  // namespace host::common
