#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8, the host's text, and code page 437 text turned into it.
namespace host::common {

// The length of the sequence a lead byte starts (1..4), or 0 when the byte
// can lead none (a continuation byte, or one only overlong forms begin with).
int utf8_length(uint8_t lead);

// Writes the UTF-8 form of code point cp to out; returns the bytes written (1..4).
int append_utf8(char32_t cp, char* out);

// The code point of the UTF-8 sequence at s[i], advancing i past it; -1 (and one
// byte) for a byte that starts no valid sequence.
int32_t next_code_point(std::string_view s, size_t& i);

// Whether the sequence at s[i] is valid so far but cut off by the end of s,
// so that more bytes may complete it.
bool utf8_cut_short(std::string_view s, size_t i);

// Code page 437 text (the control range as ASCII) in UTF-8.
std::string cp437_to_utf8(std::string_view dos);

}  // namespace host::common
