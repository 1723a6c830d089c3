#pragma once
// What the DOS archivers wrote in their own headers and a general reader
// leaves out: the names' bytes as stored, the attribute byte, DOS date and time.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::dosfs {

struct StoredHeader {
  std::string name;        // as stored, '/' between directories
  std::string raw_name;    // the bytes as stored, for another reader of the archive
  uint16_t method = 0;     // ZIP: the compression method
  // ZIP: where the member's local header is in the file (a program in front
  // counted), its packed and unpacked sizes, and whether it is encrypted.
  uint64_t local_at = 0;
  uint32_t packed = 0, unpacked = 0;
  uint32_t crc = 0;        // ZIP: the CRC-32 of the unpacked bytes
  bool encrypted = false;
  uint8_t made_on = 0;     // ZIP: the system that made it (0 DOS, 3 Unix)
  uint32_t external = 0;   // ZIP: the external attributes whole
  bool utf8 = false;       // the name is UTF-8 (the ZIP flag), else code page 437
  bool has_attr = false;   // made on DOS: attr is the DOS attribute byte
  uint8_t attr = 0;
  bool has_dos_time = false;
  uint16_t time = 0, date = 0;
};

// The entries of a ZIP's central directory in its order (a self-extracting
// program before it is allowed), or false when none can be found.
bool read_zip_headers(int fd, std::vector<StoredHeader>& out);

// Bytes of the file to be read otherwise: where, and what instead.
using BytePatches = std::vector<std::pair<uint64_t, uint8_t>>;

// The headers of an LZH archive in order, or false when it is no LZH. The
// general reader refuses code page 437 names it cannot convert: patches make
// them ASCII for it (and mend the header sums), the names here staying whole.
bool read_lzh_headers(int fd, std::vector<StoredHeader>& out, BytePatches& patches);

}  // namespace host::dosfs
