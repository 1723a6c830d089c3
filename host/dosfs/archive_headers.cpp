// A small reader of the ZIP central directory and of LZH headers, for the
// bytes DOS kept there.
#include "host/dosfs/archive_headers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace host::dosfs {
namespace {

constexpr uint32_t kEndSignature = 0x06054B50, kCentralSignature = 0x02014B50;
constexpr size_t kEndSize = 22, kCentralSize = 46;
constexpr size_t kMaxComment = 65535;
constexpr uint8_t kMadeOnDos = 0;
constexpr uint16_t kUtf8Flag = 0x0800;
constexpr size_t kMaxEntries = 1 << 20;

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// Loops over partial reads; a file that ends before n bytes is a failure, so after true the whole
// buffer is filled.
bool read_at(int fd, uint64_t pos, void* buf, size_t n) {
  auto* b = static_cast<unsigned char*>(buf);
  while (n > 0) {
    ssize_t r = pread(fd, b, n, off_t(pos));
    if (r <= 0) return false;
    b += r;
    n -= size_t(r);
    pos += uint64_t(r);
  }
  return true;
}

// DOS archivers wrote backslashes, and LZH 0FFh, between directories.
std::string with_slashes(std::string s) {
  for (char& c : s)
    if (c == '\\' || c == '\xFF') c = '/';
  return s;
}

}  // namespace

bool read_zip_headers(int fd, std::vector<StoredHeader>& out) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < off_t(kEndSize)) return false;
  const uint64_t size = uint64_t(st.st_size);
  // The end record is 22 bytes and its comment at most 65535, so its signature lies within the
  // last 65557 bytes.
  const size_t tail = size_t(std::min<uint64_t>(size, kEndSize + kMaxComment));
  std::vector<unsigned char> buf(tail);
  if (!read_at(fd, size - tail, buf.data(), tail)) return false;
  size_t end = SIZE_MAX;
  // Searches backwards from the last place where a whole end record fits, so the signature nearest
  // the end wins. A 22-byte file starts with i at 1 and tries index 0 alone.
  for (size_t i = tail - kEndSize + 1; i-- > 0;)
    if (le32(&buf[i]) == kEndSignature) {
      end = i;
      break;
    }
  if (end == SIZE_MAX) return false;
  const unsigned char* e = &buf[end];
  const uint16_t count = le16(e + 10);
  const uint32_t cd_size = le32(e + 12);
  const uint64_t end_pos = size - tail + end;
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_size > end_pos) return false;  // ZIP64: not DOS's
  // Where the directory really is: a program in front moves it by its own length.
  std::vector<unsigned char> cd(cd_size);
  if (!read_at(fd, end_pos - cd_size, cd.data(), cd_size)) return false;
  // Keeps the next subtraction from wrapping. With a 1000-byte program in front, a directory
  // recorded at 4000 is found at 5000: moved is 1000, and each local header offset grows by it.
  if (le32(e + 16) > end_pos - cd_size) return false;
  const uint64_t moved = end_pos - cd_size - le32(e + 16);  // what precedes the archive
  out.clear();
  size_t at = 0;
  while (at + kCentralSize <= cd.size() && out.size() < kMaxEntries) {
    const unsigned char* h = &cd[at];
    if (le32(h) != kCentralSignature) return false;
    const size_t name_len = le16(h + 28), extra = le16(h + 30), comment = le16(h + 32);
    // Checks the name alone, since that is what gets copied; extra field and comment are stepped
    // over, and if they pass the end the loop stops.
    if (at + kCentralSize + name_len > cd.size()) return false;
    StoredHeader s;
    s.raw_name = std::string(reinterpret_cast<const char*>(h + kCentralSize), name_len);
    s.utf8 = le16(h + 8) & kUtf8Flag;
    s.name = s.utf8 ? s.raw_name : with_slashes(s.raw_name);
    s.method = le16(h + 10);
    s.encrypted = le16(h + 8) & 1;
    s.crc = le32(h + 16);
    s.packed = le32(h + 20);
    s.unpacked = le32(h + 24);
    s.local_at = moved + le32(h + 42);
    s.made_on = h[5];
    s.has_attr = h[5] == kMadeOnDos;
    s.attr = h[38];
    s.external = le32(h + 38);
    s.has_dos_time = true;
    s.time = le16(h + 12);
    s.date = le16(h + 14);
    out.push_back(std::move(s));
    at += kCentralSize + name_len + extra + comment;
  }
  // The entries must match the end record's count; on a mismatch out is filled all the same, but
  // the result is false.
  return out.size() == count;
}

namespace {

// Non-ASCII name bytes become '_'; 0FFh, the directory mark, stays.
void patch_name(uint64_t at, const unsigned char* name, size_t n, BytePatches& patches, uint8_t* sum) {
  for (size_t i = 0; i < n; ++i) {
    if (name[i] < 0x80 || name[i] == 0xFF) continue;
    // The header sum is kept modulo 256, so the change in one byte is enough: 84h replaced by 5Fh
    // turns a sum of 10h into EBh.
    if (sum) *sum = uint8_t(*sum - name[i] + '_');
    patches.emplace_back(at + i, uint8_t('_'));
  }
}

}  // namespace

bool read_lzh_headers(int fd, std::vector<StoredHeader>& out, BytePatches& patches) {
  patches.clear();
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  const uint64_t size = uint64_t(st.st_size);
  out.clear();
  uint64_t pos = 0;
  unsigned char h[256 + 2];
  while (pos < size && out.size() < kMaxEntries) {
    unsigned char first;
    if (!read_at(fd, pos, &first, 1)) return false;
    if (first == 0) return !out.empty();  // the end mark
    // The first byte leaves out itself and the sum byte, hence 2 more; the largest base, 257,
    // still fits in h.
    const size_t base = size_t(first) + 2;
    if (base < 24 || !read_at(fd, pos, h, std::min<uint64_t>(base, sizeof h))) return false;
    if (h[2] != '-' || h[3] != 'l' || h[6] != '-') return false;
    const uint8_t level = h[20];
    const uint32_t packed = le32(h + 7);
    StoredHeader s;
    if (level == 0 || level == 1) {
      const size_t name_len = h[21];
      if (22 + name_len > base) return false;
      s.name = std::string(reinterpret_cast<const char*>(h + 22), name_len);
      uint8_t sum = h[1];
      patch_name(pos + 22, h + 22, name_len, patches, &sum);
      if (sum != h[1]) patches.emplace_back(pos + 1, sum);
      s.has_attr = true;
      s.attr = h[19];
      s.has_dos_time = true;
      s.time = le16(h + 15);
      s.date = le16(h + 17);
      // For level 1 packed already includes the extended headers, so this is the next entry's
      // place at both levels.
      uint64_t next = pos + base + packed;
      if (level == 1) {
        // Extended headers follow the base one, counted in the packed size;
        // the directory's name may be among them.
        std::string dir;
        uint64_t ext = pos + base;
        uint16_t ext_size = le16(h + base - 2);
        // Each size covers a type byte, the data and the two-byte size of the following header, so
        // 3 is the least and the data is ext_size - 3: "A.TXT" takes 8. A smaller size ends the
        // chain.
        while (ext_size >= 3 && ext + ext_size <= next) {
          std::vector<unsigned char> x(ext_size);
          if (!read_at(fd, ext, x.data(), ext_size)) return false;
          if (x[0] == 0x01) s.name = std::string(reinterpret_cast<const char*>(&x[1]), ext_size - 3u);
          if (x[0] == 0x02) dir = std::string(reinterpret_cast<const char*>(&x[1]), ext_size - 3u);
          // The sum covers the base header alone, so names patched here leave it as it is.
          if (x[0] == 0x01 || x[0] == 0x02) patch_name(ext + 1, &x[1], ext_size - 3u, patches, nullptr);
          ext += ext_size;
          ext_size = le16(&x[ext_size - 2]);
        }
        // The directory may come with or without its closing mark; "GAMES" and "A.TXT" join with
        // 0FFh between them and become GAMES/A.TXT below.
        if (!dir.empty()) s.name = dir + (dir.back() == '\xFF' ? "" : "\xFF") + s.name;
      }
      s.name = with_slashes(s.name);
      pos = next;
    } else if (level == 2) {
      // Level 2 keeps the attribute in an extended header; the reader above
      // gives the rest.
      const uint16_t total = le16(h);
      if (total < 26) return false;
      pos += uint64_t(total) + packed;
      s.name = {};
    } else {
      return false;
    }
    out.push_back(std::move(s));
  }
  // An archive that stops at the end of the file without an end mark is accepted, as long as it
  // held an entry.
  return !out.empty();
}

}  // namespace host::dosfs
