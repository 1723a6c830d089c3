#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dosfs {

// The VFAT basis name of a host name: base and extension in upper-case code
// page 437, and whether the host name already is that name (no loss, fits 8.3).
struct Basis {
  std::string base, ext;
  bool fits = true;
};
Basis basis_name(std::string_view host_name);

// CON, PRN, AUX, NUL, COM1-4, LPT1-3: DOS would open the device, not a file.
bool is_device_name(std::string_view upper_base);

// The short name a host name had before, or empty: a name once given stays.
using KeptName = std::function<std::string_view(const std::string& host_name)>;

// The short names of one directory's host names, given in byte order; the
// result is in the same order and unique. Names kept from before stay where
// they can; the others depend only on the set of names, new tails taking the
// lowest number free. program_index, when not -1, is the program's own file,
// which is KOB.EXE.
std::vector<std::string> short_names(const std::vector<std::string>& sorted_host_names,
                                     std::ptrdiff_t program_index = -1, const KeptName& kept = {});

}  // namespace host::dosfs
