// Which kind of volume a file is: each opener in turn looks at its content.
#include "host/dosfs/volume_open.h"

#include "host/dosfs/archive_volume.h"
#include "host/dosfs/fat/fat_volume.h"

namespace host::dosfs {
namespace {

std::unique_ptr<Volume> open_archive(const std::string& file, const std::string& temp_dir, std::string&) {
  return open_archive_volume(file, temp_dir);
}

std::unique_ptr<Volume> open_disk_image(const std::string& file, const std::string&, std::string& refusal) {
  return fat::FatVolume::open(file, refusal);
}

struct Opener {
  std::unique_ptr<Volume> (*open)(const std::string& file, const std::string& temp_dir, std::string& refusal);
  const char* formats;
};

// A disk image first: its boot sector tells it at once, and a FAT disk of a
// kind not read here is refused with its reason rather than tried as an archive.
const Opener kOpeners[] = {
    {open_disk_image, "FAT12/16 floppy and hard-disk images"},
    {open_archive, kArchiveFormats},
};

}  // namespace

std::unique_ptr<Volume> open_volume(const std::string& host_file, const std::string& temp_dir,
                                    std::string* refusal) {
  for (const Opener& o : kOpeners) {
    std::string why;
    if (auto v = o.open(host_file, temp_dir, why)) return v;
    if (!why.empty()) {
      if (refusal) *refusal = why;
      return nullptr;
    }
  }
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
