#include <cstdio>

#include "host/dosfs/attribute_store.h"

namespace host::dosfs {
namespace {

int parse_hex(const uint8_t* v, size_t n) {
  if (n < 3 || v[0] != '0' || (v[1] != 'x' && v[1] != 'X')) return -1;
  unsigned value = 0;
  size_t i = 2, digits = 0;
  for (; i < n && v[i]; ++i, ++digits) {
    int d = v[i] >= '0' && v[i] <= '9'   ? v[i] - '0'
            : v[i] >= 'a' && v[i] <= 'f' ? v[i] - 'a' + 10
            : v[i] >= 'A' && v[i] <= 'F' ? v[i] - 'A' + 10
                                         : -1;
    if (d < 0 || digits >= 8) return -1;
    value = value * 16 + unsigned(d);
  }
  return digits ? int(value & 0xFF) : -1;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

int decode_dosattrib(const uint8_t* v, size_t n) {
  size_t nul = 0;
  while (nul < n && v[nul]) ++nul;
  // The hex string comes first in every form; Samba leaves it empty from version 4 on.
  if (nul > 0) return parse_hex(v, nul);
  // Binary form: empty string, version (uint16, 2-aligned), the union level
  // (uint16, then 4-aligned), then the version's struct.
  size_t pos = (nul + 1 + 1) & ~size_t(1);
  if (pos + 4 > n) return -1;
  unsigned version = v[pos] | v[pos + 1] << 8;
  pos = (pos + 4 + 3) & ~size_t(3);
  size_t attrib_at = version == 1 ? pos : pos + 4;  // later versions lead with flags
  if (version < 1 || version > 5 || attrib_at + 4 > n) return -1;
  return int(le32(v + attrib_at) & 0xFF);
}

std::string encode_dosattrib(uint8_t bits) {
  char buf[8];
  snprintf(buf, sizeof buf, "0x%x", bits);
  return buf;
}

}  // namespace host::dosfs
