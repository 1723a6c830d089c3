#pragma once
// What the parts of the drive layer share; not for use outside host/dosfs.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/api/dosfs.h"

namespace host::dosfs {

inline constexpr uint16_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kLabel = 0x08, kDirectory = 0x10,
                          kArchive = 0x20;

// The path with links and dots resolved, or as it is when it leads nowhere.
std::string canonical(const std::string& p);

// The host path's components below root, or false when it is not under root.
bool below(const std::string& path, const std::string& root, std::vector<std::string>& parts);

// The host path an open descriptor names, empty when it cannot be told.
std::string fd_path(int fd);

// A volume's entries as host FileIds: no host device has this number.
inline FileId volume_file_id(int drive, uint64_t id) { return FileId{~uint64_t(0) - uint64_t(drive), id}; }

inline bool read_only_mode(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

}  // namespace host::dosfs
