/*
 * Finds one entry by listing its whole directory and comparing upper-cased names exactly; without
 * a match, out is left untouched.
 */
#include "host/dosfs/volume.h"

#include "host/dosfs/code_page.h"

namespace host::dosfs {

bool Volume::find(const VolumePath& dir, std::string_view name, VolumeEntry& out) {
  std::vector<VolumeEntry> entries;
  if (!list(dir, entries)) return false;
  const std::string want = dos_upper(name);
  for (VolumeEntry& e : entries)
    if (e.name == want) {
      out = std::move(e);
      return true;
    }
  return false;
}

}  // namespace host::dosfs
