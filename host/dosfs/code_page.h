#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// DOS names are code page 437 bytes; host names are UTF-8 (or any bytes).
namespace host::dosfs {

uint32_t cp437_to_unicode(uint8_t byte);
int unicode_to_cp437(uint32_t code_point);  // -1 when the page lacks it
std::string cp437_to_utf8(std::string_view dos);

// The code point of the UTF-8 sequence at s[i], advancing i past it; -1 (and one
// byte) for a byte that starts no valid sequence.
int32_t next_code_point(std::string_view s, size_t& i);

// Upper case as DOS folds name bytes (ASCII and the page's accented pairs).
uint8_t dos_upper(uint8_t byte);
std::string dos_upper(std::string_view s);

}  // namespace host::dosfs
