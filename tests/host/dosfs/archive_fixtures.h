/*
 * Builds small ZIP and LZH archives in memory from a list of Member values. zip and lzh each walk
 * the list once and append their fields through put16 and put32, then hand back the bytes, which
 * write_file can put on disk. deflated prepares a compressed Member for zip; lzh labels every
 * member as stored and looks at neither method nor plain, so it needs unpacked data.
 */
#pragma once
// Archives written byte by byte, as DOS archivers wrote them: stored members
// with the attribute byte, DOS time and names in code page 437.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace host::dosfs::fixture {

struct Member {
  std::string name;  // bytes as stored
  std::string data;
  uint8_t attr = 0x20;
  // The date 0x2A21 is 21 << 9 | 1 << 5 | 1, with years counted from 1980.
  uint16_t time = 0x6000, date = 0x2A21;  // 12:00:00, 1 January 2001
  bool dos = true;                        // made on DOS (else Unix)
  bool utf8 = false;                      // the name is UTF-8 (general purpose bit 11)
  uint16_t method = 0;                    // 0: stored; data is then as packed
  std::string plain = {};                 // what packed data unpacks to, when not stored
};

// Raw deflate, as ZIP keeps it.
inline Member deflated(std::string name, const std::string& plain) {
  z_stream z{};
  // Negative window bits make zlib leave out its own header and trailer.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(plain.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = uInt(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  // One call is enough because out has the size deflateBound gave; the unused tail is cut off
  // afterwards.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  Member m{std::move(name), out};
  m.method = 8;
  m.plain = plain;
  return m;
}

// Low byte first, whatever the host's byte order; bits above the lowest 16 are dropped.
inline void put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string zip(const std::vector<Member>& members, const std::string& prefix = {}) {
  std::string out = prefix, central;
  for (const Member& m : members) {
    // The CRC and the unpacked size describe the unpacked bytes, so a Member with a nonzero method
    // must have plain filled in.
    const std::string& plain = m.method ? m.plain : m.data;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(plain.data()), uInt(plain.size())));
    // Offsets leave the prefix out: behind a 100-byte prefix the first member is still at 0.
    const uint32_t offset = uint32_t(out.size() - prefix.size());
    std::string common;
    put16(common, m.utf8 ? 0x0800 : 0);
    put16(common, m.method);
    put16(common, m.time);
    put16(common, m.date);
    put32(common, crc);
    put32(common, uint32_t(m.data.size()));
    put32(common, uint32_t(plain.size()));
    put16(common, uint32_t(m.name.size()));
    put16(common, 0);
    put32(out, 0x04034B50);
    put16(out, 10);
    out += common + m.name + m.data;
    put32(central, 0x02014B50);
    put16(central, (m.dos ? 0 : 3) << 8 | 20);
    put16(central, 10);
    central += common;
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    // The shift applies to the Unix mode alone; a DOS attribute stays in the low byte.
    put32(central, m.dos ? m.attr : (m.attr & 0x10 ? 040755u : 0100644u) << 16);
    put32(central, offset);
    central += m.name;
  }
  // Taken before central is appended, so it marks where the directory starts.
  const uint32_t cd_at = uint32_t(out.size() - prefix.size());
  out += central;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, uint32_t(members.size()));
  put16(out, uint32_t(members.size()));
  put32(out, uint32_t(central.size()));
  put32(out, cd_at);
  put16(out, 0);
  return out;
}

inline uint16_t crc16(const std::string& d) {
  uint16_t crc = 0;
  for (unsigned char c : d) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// Level-0 headers, stored (-lh0-).
inline std::string lzh(const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) {
    std::string h;
    h += "-lh0-";
    put32(h, uint32_t(m.data.size()));
    put32(h, uint32_t(m.data.size()));
    put16(h, m.time);
    put16(h, m.date);
    h += char(m.attr);
    h += char(0);  // level
    h += char(m.name.size());
    h += m.name;
    put16(h, crc16(m.data));
    uint8_t sum = 0;
    for (unsigned char c : h) sum = uint8_t(sum + c);
    // The header is 22 bytes plus the name, so a name over 233 bytes would overflow this byte.
    // Neither this byte nor the sum is counted in the sum.
    out += char(h.size());
    out += char(sum);
    out += h + m.data;
  }
  out += char(0);
  return out;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace host::dosfs::fixture
