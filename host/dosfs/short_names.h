#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dosfs {

// A short name as a listing keeps it: up to 12 code page 437 bytes, padded
// with zeros, so that comparing the 12 bytes orders names as strings do.
struct ShortName {
  char c[12] = {};
  std::string_view view() const { return {c, strnlen(c, sizeof c)}; }
  // Empty when name cannot be one (more than 12 bytes).
  static ShortName of(std::string_view name);
  bool operator==(const ShortName& o) const { return memcmp(c, o.c, sizeof c) == 0; }
  bool operator<(const ShortName& o) const { return memcmp(c, o.c, sizeof c) < 0; }
};

// CON, PRN, AUX, NUL, COM1-4, LPT1-3: DOS would open the device, not a file.
bool is_device_name(std::string_view upper_base);

// A host name that already is a short name (upper case, fits 8.3, nothing
// lost) is its own in any directory: the short name, else empty.
ShortName own_short_name(std::string_view host_name);

// The short names of one directory's host names, given in byte order as
// NUL-terminated names at pool + offsets[i]; out[i] is the i-th name's, and
// unique. kept, when given, holds per name the short name it had before (or
// an empty one): a name once given stays where it can. The others depend only
// on the set of names, new tails taking the lowest number free.
// program_index, when not -1, is the program's own file, which is KOB.EXE.
void short_names(const char* pool, const uint32_t* offsets, size_t n, std::ptrdiff_t program_index, ShortName* out,
                 const ShortName* kept = nullptr);
// The short name one new host name gets in a directory whose entries keep
// theirs, as short_names would give it with each entry's name kept: its own,
// else its basis, else the lowest tail free. taken(s) says whether an entry
// has s. Empty when its own name is another entry's, which a read of the
// directory would move.
ShortName short_name_among(std::string_view host_name, const std::function<bool(const ShortName&)>& taken);
std::vector<std::string> short_names(const std::vector<std::string>& sorted_host_names,
                                     std::ptrdiff_t program_index = -1);

}  // namespace host::dosfs
