#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>

#include "host/dosfs/volume.h"

namespace host::dosfs {

// An archive (ZIP, LZH, 7z, CAB, TAR) or a CD image (ISO 9660) as a read-only
// volume; null when the file is none of those.
// temp_dir: where a solid archive is unpacked (empty: /tmp).
std::unique_ptr<Volume> open_archive_volume(const std::string& host_file, const std::string& temp_dir);

// The formats open_archive_volume reads, for a message.
extern const char* const kArchiveFormats;

}  // namespace host::dosfs
