#pragma once
#include <memory>
#include <string>

#include "host/dosfs/volume.h"

namespace host::dosfs {

// The file as a volume, by what its content is; null when no kind of volume
// reads it, with in refusal why a kind it is cannot be read (a FAT32 disk),
// empty when it is of no kind known here.
// temp_dir is where it may unpack what it must (empty: /tmp).
std::unique_ptr<Volume> open_volume(const std::string& host_file, const std::string& temp_dir,
                                    std::string* refusal = nullptr);

// The kinds of file a drive can be, for the message that refuses another.
std::string volume_formats();

}  // namespace host::dosfs
