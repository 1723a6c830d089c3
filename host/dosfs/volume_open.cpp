// Which kind of volume a file is: each opener in turn looks at its content.
#include "host/dosfs/volume_open.h"

#include "host/dosfs/archive_volume.h"

namespace host::dosfs {
namespace {

struct Opener {
  std::unique_ptr<Volume> (*open)(const std::string& file, const std::string& temp_dir);
  const char* formats;
};

const Opener kOpeners[] = {
    {open_archive_volume, kArchiveFormats},
};

}  // namespace

std::unique_ptr<Volume> open_volume(const std::string& host_file, const std::string& temp_dir) {
  for (const Opener& o : kOpeners)
    if (auto v = o.open(host_file, temp_dir)) return v;
  return nullptr;
}

std::string volume_formats() {
  std::string s;
  for (const Opener& o : kOpeners) {
    if (!s.empty()) s += ", ";
    s += o.formats;
  }
  return s;
}

}  // namespace host::dosfs
