/*
 * Turns short names and search patterns into blank-padded fields of 8 and 3 characters. Matching
 * and mapping bring both sides into that form first, so they can compare or merge position by
 * position. The check of a new name works on the text instead and keeps its case.
 */
#include "host/dosfs/dos_names.h"

#include <cstring>

#include "host/common/dos_name_chars.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

void fill_field(std::string_view part, char* field, size_t width) {
  memset(field, ' ', width);
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      memset(field + i, '?', width - i);
      return;
    }
    field[i] = char(dos_upper(uint8_t(part[i])));
  }
}

FcbPattern fcb_form(std::string_view name, bool pattern) {
  FcbPattern f;
  // Splitting at a dot would lose these dots or move them to the extension, so both names go whole
  // into the base.
  if (name == "." || name == "..") {
    fill_field(name, f.c, 8);
    fill_field("", f.c + 8, 3);
    return f;
  }
  // A pattern's extension starts at its first dot (DOS parses it field by
  // field); a short name has at most one.
  size_t dot = pattern ? name.find('.') : name.rfind('.');
  if (dot == std::string_view::npos) {
    fill_field(name, f.c, 8);
    fill_field("", f.c + 8, 3);
  } else {
    fill_field(name.substr(0, dot), f.c, 8);
    fill_field(name.substr(dot + 1), f.c + 8, 3);
  }
  return f;
}

}  // namespace

FcbPattern fcb_pattern(std::string_view pattern) { return fcb_form(pattern, true); }

bool fcb_match(const FcbPattern& p, std::string_view short_name) {
  // A lone * leaves the extension blank and matches only names without one; *.* makes all eleven
  // positions ? and matches every name.
  FcbPattern n = fcb_form(short_name, false);
  for (int i = 0; i < 11; ++i)
    if (p.c[i] != '?' && p.c[i] != n.c[i]) return false;
  return true;
}

std::string fcb_map(const FcbPattern& p, std::string_view short_name) {
  const FcbPattern n = fcb_form(short_name, false);
  // *.BAK applied to READ.TXT gives READ.BAK: blanks in the source add nothing, and a blank in the
  // pattern ends the field.
  auto field = [&](int from, int width) {
    std::string out;
    for (int i = from; i < from + width && p.c[i] != ' '; ++i)
      if (p.c[i] != '?') out += p.c[i];
      else if (n.c[i] != ' ') out += n.c[i];
    return out;
  };
  std::string name = field(0, 8);
  if (std::string ext = field(8, 3); !ext.empty()) name += "." + ext;
  return name;
}

bool valid_new_name(std::string_view name, std::string& out) {
  // One trailing dot is dropped: A. becomes A, while A.. keeps an empty extension and is refused
  // below.
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!common::dos_name_char(uint8_t(c))) return false;
  for (char c : ext)
    if (!common::dos_name_char(uint8_t(c))) return false;
  if (is_device_name(dos_upper(base))) return false;
  out = std::string(name);
  return true;
}

}  // namespace host::dosfs
