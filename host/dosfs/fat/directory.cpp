/*
 * Turns the raw 32-byte slots of a FAT directory into entries, and names and fields back into raw
 * bytes. read_slots loads the slots with their image offsets; live_entries and label_of then walk
 * them up to the end mark. The indices in an Entry refer to the slot vector it was built from, so
 * the two belong together. Names go to disk form through pack_name and come back through
 * unpack_name, with 05h standing for a first byte of E5h. Nothing here writes to the image:
 * put_entry only fills a buffer.
 */
#include "host/dosfs/fat/directory.h"

#include <cstring>

#include "host/common/utf8.h"
#include "host/dosfs/dos_names.h"

namespace host::dosfs::fat {

namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The top byte is widened before its shift, since shifting an int by 24 could run into the sign
// bit.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Rotates the sum right by one bit, then adds the next byte, modulo 256: a sum of 01h becomes 80h
// before the addition. Padding spaces count too, so it needs the whole field as stored.
uint8_t name_checksum(const uint8_t* name11) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + name11[i]);
  return sum;
}

// The 13 UTF-16 units a long-name slot holds, at their byte offsets.
constexpr int kLongNameUnits[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// Long-name slots as they run before a short entry: last part first, each
// numbered, all with the short name's checksum.
struct LongRun {
  size_t first = 0;
  int expected = 0;  // the number the next slot must carry; 0 when no run is open
  uint8_t checksum = 0;
  std::u16string parts[20];
  int count = 0;

  void reset() {
    expected = 0;
    count = 0;
  }
  // Slots come highest number first, with 40h set on the one that opens the run. First bytes 42h,
  // 01h set count to 2 and take expected from 2 to 1 to 0, which means complete. A slot out of
  // turn or with another checksum drops the run.
  void take(size_t index, const uint8_t* raw) {
    int seq = raw[0] & 0x1F;
    if (raw[0] & 0x40) {
      // The mask lets through numbers up to 31, but parts has room for 20.
      if (seq == 0 || seq > 20) return reset();
      first = index;
      expected = seq;
      count = seq;
      checksum = raw[13];
    } else if (expected == 0 || seq != expected || raw[13] != checksum) {
      return reset();
    }
    std::u16string& part = parts[seq - 1];
    part.clear();
    for (int at : kLongNameUnits) {
      char16_t u = char16_t(le16(raw + at));
      // A zero ends the name and FFFFh pads what follows; a part that fills all 13 units has
      // neither.
      if (u == 0 || u == 0xFFFF) break;
      part.push_back(u);
    }
    --expected;
  }
  // The name, when a whole run belongs to the short entry raw.
  std::string finish(const uint8_t* raw) {
    std::string out;
    // A nonzero expected means slots are missing; a differing checksum means the run was written
    // for another short name.
    if (expected != 0 || count == 0 || name_checksum(raw) != checksum) return out;
    std::u16string all;
    for (int i = 0; i < count; ++i) all += parts[i];
    for (size_t i = 0; i < all.size(); ++i) {
      char32_t cp = all[i];
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < all.size() && all[i + 1] >= 0xDC00 && all[i + 1] < 0xE000) {
        // Pairs are decoded after the parts are joined, so one split between two slots still
        // works. D83Dh, DE00h gives 10000h + F400h + 200h = 1F600h.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (all[++i] - 0xDC00);
      } else if (cp >= 0xD800 && cp < 0xE000) {
        cp = 0xFFFD;  // half a pair stands for nothing
      }
      char buf[4];
      out.append(buf, size_t(host::common::append_utf8(cp, buf)));
    }
    return out;
  }
};

}  // namespace

bool read_slots(const ImageFile& image, const Layout& layout, const FatTable& fat, uint32_t first_cluster,
                std::vector<Slot>& out) {
  out.clear();
  auto read_run = [&](uint64_t offset, uint32_t count) {
    std::vector<uint8_t> buf(size_t(count) * 32);
    if (!image.read(offset, buf.data(), buf.size())) return false;
    for (uint32_t i = 0; i < count; ++i) {
      Slot s;
      // The offset is kept so that a changed slot can be written back in place.
      s.offset = offset + uint64_t(i) * 32;
      std::memcpy(s.raw, buf.data() + size_t(i) * 32, 32);
      out.push_back(s);
    }
    return true;
  };
  // The root region has a fixed number of slots and no chain in the FAT.
  if (first_cluster == 0) return read_run(layout.root_offset(), layout.root_entries);
  std::vector<uint32_t> clusters;
  if (!fat.chain(first_cluster, clusters)) return false;
  for (uint32_t c : clusters) {
    if (!read_run(layout.cluster_offset(c), layout.cluster_bytes() / 32)) return false;
  }
  return true;
}

std::vector<Entry> live_entries(const std::vector<Slot>& slots) {
  std::vector<Entry> out;
  LongRun run;
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint8_t* raw = slots[i].raw;
    if (raw[0] == 0x00) break;  // nothing follows the end mark
    if (raw[0] == kDeleted) {
      run.reset();
      continue;
    }
    // This test must precede the volume one: the long-name value 0Fh contains the volume bit 08h.
    if ((raw[11] & 0x3F) == kAttrLongName) {
      run.take(i, raw);
      continue;
    }
    if (raw[11] & kAttrVolume || raw[0] == '.') {
      run.reset();
      continue;
    }
    Entry e;
    e.slot = i;
    e.long_name = run.finish(raw);
    // Long-name slots that were rejected are left out of the entry's range.
    e.first_slot = e.long_name.empty() ? i : run.first;
    run.reset();
    e.name = unpack_name(raw);
    e.attr = raw[11];
    e.time = le16(raw + 22);
    e.date = le16(raw + 24);
    e.cluster = le16(raw + 26);
    e.size = le32(raw + 28);
    out.push_back(std::move(e));
  }
  return out;
}

std::string label_of(const std::vector<Slot>& slots) {
  for (const Slot& s : slots) {
    if (s.raw[0] == 0x00) break;
    if (s.raw[0] == kDeleted || (s.raw[11] & 0x3F) == kAttrLongName) continue;
    if (s.raw[11] & kAttrVolume) {
      // A label is one text of 11 bytes, so no dot is put between the eighth and ninth.
      std::string label(reinterpret_cast<const char*>(s.raw), 11);
      while (!label.empty() && label.back() == ' ') label.pop_back();
      if (!label.empty() && uint8_t(label[0]) == 0x05) label[0] = char(kDeleted);
      return label;
    }
  }
  return {};
}

// The match is exact, case included, and the pointer holds only as long as the vector is
// unchanged.
const Entry* find_entry(const std::vector<Entry>& entries, std::string_view name) {
  for (const Entry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

bool pack_name(std::string_view name, uint8_t out[11]) {
  std::string valid;
  if (!valid_new_name(name, valid)) return false;
  std::memset(out, ' ', 11);
  size_t dot = valid.find('.');
  // Without a dot the length is npos, and the whole name becomes the base.
  std::string_view base = std::string_view(valid).substr(0, dot);
  std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(valid).substr(dot + 1);
  if (base.size() > 8 || ext.size() > 3) return false;
  for (size_t i = 0; i < base.size(); ++i) {
    char c = base[i];
    out[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    out[8 + i] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (out[0] == kDeleted) out[0] = 0x05;  // E5h in the first place stands for a deleted entry
  return true;
}

std::string unpack_name(const uint8_t field[11]) {
  std::string base(reinterpret_cast<const char*>(field), 8);
  std::string ext(reinterpret_cast<const char*>(field + 8), 3);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  if (!base.empty() && uint8_t(base[0]) == 0x05) base[0] = char(kDeleted);
  return ext.empty() ? base : base + "." + ext;
}

void put_entry(uint8_t raw[32], const uint8_t name[11], uint8_t attr, uint16_t time, uint16_t date,
               uint32_t cluster, uint32_t size) {
  // Clears the fields not set below, bytes 12 to 21, so that no stale data reaches the disk.
  std::memset(raw, 0, 32);
  std::memcpy(raw, name, 11);
  raw[11] = attr;
  put16(raw + 22, time);
  put16(raw + 24, date);
  put16(raw + 26, cluster);
  put16(raw + 28, size);
  put16(raw + 30, size >> 16);
}

uint16_t entry_cluster(const uint8_t raw[32]) { return le16(raw + 26); }

}  // namespace host::dosfs::fat
