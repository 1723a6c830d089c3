#include "host/dosfs/short_names.h"

#include <unordered_map>
#include <unordered_set>

#include "host/common/dos_name_chars.h"
#include "host/dosfs/code_page.h"

namespace host::dosfs {
namespace {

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

std::string joined(const Basis& b) { return b.ext.empty() ? b.base : b.base + "." + b.ext; }

std::string with_tail(const Basis& b, uint32_t n) {
  std::string tail = "~" + std::to_string(n);
  size_t keep = tail.size() < 8 ? 8 - tail.size() : 0;
  std::string s = b.base.substr(0, keep) + tail;
  return b.ext.empty() ? s : s + "." + b.ext;
}

}  // namespace

bool is_device_name(std::string_view b) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (const char* d : kDevices)
    if (b == d) return true;
  return false;
}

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
  auto copy = [&](std::string_view part, size_t limit, std::string& out) {
    size_t i = 0;
    while (i < part.size()) {
      if (part[i] == '.' || part[i] == ' ') {  // dropped, not replaced
        lossy = true;
        ++i;
        continue;
      }
      int32_t cp = next_code_point(part, i);
      char c = short_char(cp, lossy);
      if (out.size() == limit) {
        overflow = true;
        return;
      }
      out += c;
    }
  };
  copy(base_part, 8, b.base);
  copy(ext_part, 3, b.ext);
  if (b.base.empty()) {
    b.base = "_";
    lossy = true;
  }
  b.fits = !lossy && !overflow && !is_device_name(b.base);
  return b;
}

std::vector<std::string> short_names(const std::vector<std::string>& names, std::ptrdiff_t program_index,
                                     const KeptName& kept) {
  const size_t n = names.size();
  std::vector<std::string> out(n);
  std::vector<Basis> bases(n);
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) bases[i] = basis_name(names[i]);

  // A host name that is its own short name keeps it, whatever sorts before it.
  for (size_t i = 0; i < n; ++i) {
    if (!bases[i].fits) continue;
    std::string s = joined(bases[i]);
    if (cp437_to_utf8(s) == names[i] && taken.insert(s).second) out[i] = std::move(s);
  }
  if (program_index >= 0 && size_t(program_index) < n && out[size_t(program_index)].empty() &&
      taken.insert("KOB.EXE").second)
    out[size_t(program_index)] = "KOB.EXE";
  // A name shown before keeps meaning the file it meant.
  if (kept) {
    for (size_t i = 0; i < n; ++i) {
      if (!out[i].empty()) continue;
      std::string_view before = kept(names[i]);
      if (!before.empty() && taken.insert(std::string(before)).second) out[i] = std::string(before);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!out[i].empty() || !bases[i].fits) continue;
    std::string s = joined(bases[i]);
    if (taken.insert(s).second) out[i] = std::move(s);
  }
  // Tails: one counter per six-character prefix and extension, so a crowded
  // directory is numbered in one pass; the taken set settles rarer overlaps.
  std::unordered_map<std::string, uint32_t> next;
  for (size_t i = 0; i < n; ++i) {
    if (!out[i].empty()) continue;
    const Basis& b = bases[i];
    uint32_t& last = next[b.base.substr(0, 6) + "." + b.ext];
    for (uint32_t t = last + 1;; ++t) {
      std::string s = with_tail(b, t);
      if (taken.insert(s).second) {
        last = t;
        out[i] = std::move(s);
        break;
      }
    }
  }
  return out;
}

}  // namespace host::dosfs
