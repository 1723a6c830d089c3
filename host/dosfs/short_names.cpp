#include "host/dosfs/short_names.h"

#include <algorithm>

#include "host/common/dos_name_chars.h"
#include "host/dosfs/code_page.h"

namespace host::dosfs {
namespace {

constexpr uint32_t kLastTail = 9999999;  // "~9999999" leaves one character of the base

uint32_t unicode_upper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 0x20;
  return cp;
}

// The plain letter an accented capital falls back to when the page lacks it.
int best_fit(uint32_t up) {
  if (up >= 0xC0 && up <= 0xC5) return 'A';
  if (up >= 0xC8 && up <= 0xCB) return 'E';
  if (up >= 0xCC && up <= 0xCF) return 'I';
  if ((up >= 0xD2 && up <= 0xD6) || up == 0xD8) return 'O';
  if (up >= 0xD9 && up <= 0xDC) return 'U';
  if (up == 0xDD || up == 0x178) return 'Y';
  return -1;
}

// One host character as a short-name byte; '_' (and a loss) for what a short
// name cannot hold.
char short_char(int32_t cp, bool& lossy) {
  if (cp < 0) {
    lossy = true;
    return '_';
  }
  if (cp < 0x80) {
    if (cp >= 'a' && cp <= 'z') return char(cp - 32);
    if (common::dos_name_char(uint8_t(cp))) return char(cp);
    lossy = true;  // control characters, + , ; = [ ] and what FAT forbids outright
    return '_';
  }
  uint32_t up = unicode_upper(uint32_t(cp));
  int b = unicode_to_cp437(up);
  if (b >= 0) return char(b);
  if (int f = best_fit(up); f >= 0) {
    lossy = true;
    return char(f);
  }
  b = unicode_to_cp437(uint32_t(cp));  // a small letter without a capital in the page
  if (b >= 0) return char(b);
  lossy = true;
  return '_';
}

// The VFAT basis name of a host name: base and extension in upper-case code
// page 437, and whether the host name needs no tail for it (nothing lost, fits
// 8.3, no device).
struct Basis {
  char base[8];
  char ext[3];
  uint8_t base_len = 0, ext_len = 0;
  bool fits = true;
};

Basis basis_name(std::string_view name) {
  Basis b;
  // Trailing dots are not part of a long name (Windows and Linux strip them).
  size_t end = name.size();
  while (end > 0 && name[end - 1] == '.') --end;
  std::string_view n = name.substr(0, end);

  // The extension follows the last dot, unless only dots and blanks precede it
  // (".profile" is all base).
  std::string_view base_part = n, ext_part;
  if (size_t dot = n.rfind('.'); dot != std::string_view::npos) {
    bool only_skipped = n.substr(0, dot).find_first_not_of(". ") == std::string_view::npos;
    if (!only_skipped) {
      base_part = n.substr(0, dot);
      ext_part = n.substr(dot + 1);
    }
  }

  bool lossy = false, overflow = false;
  auto copy = [&](std::string_view part, uint8_t limit, char* out, uint8_t& len) {
    size_t i = 0;
    while (i < part.size()) {
      if (part[i] == '.' || part[i] == ' ') {  // dropped, not replaced
        lossy = true;
        ++i;
        continue;
      }
      int32_t cp = next_code_point(part, i);
      char c = short_char(cp, lossy);
      if (len == limit) {
        overflow = true;
        return;
      }
      out[len++] = c;
    }
  };
  copy(base_part, 8, b.base, b.base_len);
  copy(ext_part, 3, b.ext, b.ext_len);
  if (b.base_len == 0) {
    b.base[b.base_len++] = '_';
    lossy = true;
  }
  b.fits = !lossy && !overflow && !is_device_name(std::string_view(b.base, b.base_len));
  return b;
}

// The parts never hold more than 12 bytes together: 8 of base and tail, a
// dot and 3 of extension.
ShortName joined(const Basis& b, uint8_t base_len, std::string_view tail = {}) {
  ShortName s;
  memcpy(s.c, b.base, base_len);
  size_t n = base_len;
  if (!tail.empty()) memcpy(s.c + n, tail.data(), tail.size());
  n += tail.size();
  if (b.ext_len) {
    s.c[n++] = '.';
    memcpy(s.c + n, b.ext, b.ext_len);
  }
  return s;
}

// "~" and the number, formatted by hand: a crowded directory makes millions.
ShortName with_tail(const Basis& b, uint32_t n) {
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = char('0' + n % 10);
    n /= 10;
  } while (n);
  char tail[11];
  tail[0] = '~';
  for (size_t i = 0; i < count; ++i) tail[1 + i] = digits[count - 1 - i];
  const size_t len = count + 1;
  const size_t keep = len < 8 ? 8 - len : 0;
  return joined(b, uint8_t(std::min<size_t>(keep, b.base_len)), std::string_view(tail, len));
}

// Whether a short name, read in code page 437, is exactly the host name.
bool spelled_as(std::string_view dos, std::string_view host) {
  for (char c : dos)
    if (uint8_t(c) >= 0x80) return cp437_to_utf8(dos) == host;
  return dos == host;
}

uint64_t hash_of(const ShortName& s) {
  uint64_t a, b = 0;
  memcpy(&a, s.c, 8);
  memcpy(&b, s.c + 8, 4);
  uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

size_t table_size(size_t n) {
  size_t cap = 16;
  while (cap < n * 2) cap <<= 1;
  return cap;
}

// The short names given out so far: slots hold an index into out, plus one.
class Taken {
 public:
  Taken(size_t n, ShortName* out) : slots_(table_size(n), 0), out_(out) {}
  // Gives name to entry i unless another entry has it.
  bool claim(const ShortName& name, size_t i) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash_of(name) & mask;; at = (at + 1) & mask) {
      uint32_t& slot = slots_[at];
      if (slot == 0) {
        out_[i] = name;
        slot = uint32_t(i + 1);
        return true;
      }
      if (out_[slot - 1] == name) return false;
    }
  }

 private:
  std::vector<uint32_t> slots_;
  ShortName* out_;
};

// The last tail given for each six-character prefix and extension.
class LastTails {
 public:
  uint32_t& of(const Basis& b) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    ShortName key;
    memcpy(key.c, b.base, std::min<size_t>(6, b.base_len));
    key.c[6] = '.';
    memcpy(key.c + 7, b.ext, b.ext_len);
    Slot& s = find(key);
    if (s.key.c[0] == 0) {
      s.key = key;
      ++used_;
    }
    return s.last;
  }

 private:
  struct Slot {
    ShortName key;  // empty: unused (a base is never empty)
    uint32_t last = 0;
  };
  Slot& find(const ShortName& key) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash_of(key) & mask;; at = (at + 1) & mask)
      if (slots_[at].key.c[0] == 0 || slots_[at].key == key) return slots_[at];
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{});
    for (const Slot& s : old)
      if (s.key.c[0] != 0) find(s.key) = s;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace

bool is_device_name(std::string_view b) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* d : kDevices)
    if (b == d) return true;
  return false;
}

ShortName ShortName::of(std::string_view name) {
  ShortName s;
  if (name.size() <= sizeof s.c) memcpy(s.c, name.data(), name.size());
  return s;
}

ShortName own_short_name(std::string_view host_name) {
  Basis b = basis_name(host_name);
  if (!b.fits) return {};
  ShortName s = joined(b, b.base_len);
  return spelled_as(s.view(), host_name) ? s : ShortName{};
}

void short_names(const char* pool, const uint32_t* offsets, size_t n, std::ptrdiff_t program_index, ShortName* out,
                 const ShortName* kept) {
  auto name = [&](size_t i) { return std::string_view(pool + offsets[i]); };
  std::vector<Basis> bases(n);
  for (size_t i = 0; i < n; ++i) {
    bases[i] = basis_name(name(i));
    out[i] = ShortName{};
  }
  Taken taken(n + 1, out);

  // A host name that is its own short name keeps it, whatever sorts before it.
  for (size_t i = 0; i < n; ++i) {
    if (!bases[i].fits) continue;
    ShortName s = joined(bases[i], bases[i].base_len);
    if (spelled_as(s.view(), name(i))) taken.claim(s, i);
  }
  if (program_index >= 0 && size_t(program_index) < n && out[size_t(program_index)].c[0] == 0)
    taken.claim(ShortName::of("KOB.EXE"), size_t(program_index));
  // A name shown before keeps meaning the file it meant.
  if (kept)
    for (size_t i = 0; i < n; ++i)
      if (out[i].c[0] == 0 && kept[i].c[0] != 0) taken.claim(kept[i], i);
  for (size_t i = 0; i < n; ++i) {
    if (out[i].c[0] != 0 || !bases[i].fits) continue;
    taken.claim(joined(bases[i], bases[i].base_len), i);
  }
  // Tails: one counter per six-character prefix and extension, so a crowded
  // directory is numbered in one pass; the taken set settles rarer overlaps.
  LastTails next;
  for (size_t i = 0; i < n; ++i) {
    if (out[i].c[0] != 0) continue;
    uint32_t& last = next.of(bases[i]);
    for (uint32_t t = last + 1; t <= kLastTail; ++t)
      if (taken.claim(with_tail(bases[i], t), i)) {
        last = t;
        break;
      }
  }
}

ShortName short_name_among(std::string_view host_name, const std::function<bool(const ShortName&)>& taken) {
  const Basis b = basis_name(host_name);
  if (b.fits) {
    const ShortName s = joined(b, b.base_len);
    if (spelled_as(s.view(), host_name)) return taken(s) ? ShortName{} : s;
    if (!taken(s)) return s;
  }
  for (uint32_t t = 1; t <= kLastTail; ++t)
    if (ShortName s = with_tail(b, t); !taken(s)) return s;
  return {};
}

std::vector<std::string> short_names(const std::vector<std::string>& names, std::ptrdiff_t program_index) {
  std::string pool;
  std::vector<uint32_t> offsets;
  for (const std::string& s : names) {
    offsets.push_back(uint32_t(pool.size()));
    pool.append(s.c_str());
    pool += '\0';
  }
  std::vector<ShortName> dos(names.size());
  short_names(pool.data(), offsets.data(), names.size(), program_index, dos.data());
  std::vector<std::string> out;
  out.reserve(dos.size());
  for (const ShortName& s : dos) out.emplace_back(s.view());
  return out;
}

}  // namespace host::dosfs
