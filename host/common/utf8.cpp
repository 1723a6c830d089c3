/*
 * Encodes and decodes UTF-8 one code point at a time; kForms gives the encoder its lead markers
 * and both directions the smallest value of each length. A failed decode consumes one byte, so a
 * caller's loop moves on and can pick up again at the next lead byte.
 */
#include "host/common/utf8.h"

#include "host/common/cp437.h"

namespace host::common {
namespace {

constexpr uint8_t kContinuationMask = 0xC0, kContinuation = 0x80, kPayload = 0x3F;
constexpr int kPayloadBits = 6;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

bool is_continuation(uint8_t b) { return (b & kContinuationMask) == kContinuation; }

// The lead byte's marker and the first code point that needs each length.
struct Form {
  uint8_t lead;
  char32_t first;
};
constexpr Form kForms[5] = {{0, 0}, {0x00, 0}, {0xC0, 0x80}, {0xE0, 0x800}, {0xF0, 0x10000}};

}  // namespace

int utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only encode values below 0x80, which fit in one byte.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int append_utf8(char32_t cp, char* out) {
  int n = cp < kForms[2].first ? 1 : cp < kForms[3].first ? 2 : cp < kForms[4].first ? 3 : 4;
  if (n == 1) {
    out[0] = char(cp);
    return 1;
  }
  for (int k = n - 1; k > 0; --k) {
    out[k] = char(kContinuation | (cp & kPayload));
    cp >>= kPayloadBits;
  }
  out[0] = char(kForms[n].lead | cp);
  return n;
}

int32_t next_code_point(std::string_view s, size_t& i) {
  uint8_t c = uint8_t(s[i]);
  int len = utf8_length(c);
  if (len == 1) {
    ++i;
    return c;
  }
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return -1;
  }
  // Keeps the lead's payload bits: for len 3 the mask is 0x0F, so E2 82 AC gives 2, then 0x82,
  // then 0x20AC.
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    uint8_t b = uint8_t(s[i + size_t(k)]);
    if (!is_continuation(b)) {
      ++i;
      return -1;
    }
    cp = (cp << kPayloadBits) | (b & kPayload);
  }
  // Refuses overlong forms, such as E0 80 80, whose value 0 is below 0x800, and surrogates, which
  // UTF-8 does not encode.
  if (cp < kForms[len].first || cp > kLastCodePoint || (cp >= kFirstSurrogate && cp <= kLastSurrogate)) {
    ++i;
    return -1;
  }
  i += size_t(len);
  return int32_t(cp);
}

// The index i must lie inside s, since the lead byte is read before any length test.
bool utf8_cut_short(std::string_view s, size_t i) {
  int len = utf8_length(uint8_t(s[i]));
  if (len <= 1 || i + size_t(len) <= s.size()) return false;
  for (size_t k = i + 1; k < s.size(); ++k)
    if (!is_continuation(uint8_t(s[k]))) return false;
  return true;
}

std::string cp437_to_utf8(std::string_view dos) {
  std::string out;
  out.reserve(dos.size());
  char b[4];
  for (char c : dos) out.append(b, size_t(append_utf8(cp437_to_unicode(uint8_t(c)), b)));
  return out;
}

}  // namespace host::common
