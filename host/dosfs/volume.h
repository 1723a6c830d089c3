#pragma once
// Where a drive's entries come from when it is not a host directory: an
// archive, a CD image or a FAT disk image. The drives above see one interface
// in DOS terms; each kind of volume knows its own file format.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/dosfs.h"

namespace host::dosfs {

// A path on a volume: its directories' and file's 8.3 names from the root,
// upper case, code page 437 ("GAMES", "DOOM.EXE").
using VolumePath = std::vector<std::string>;

// One entry of a volume's directory, as DOS sees it.
struct VolumeEntry {
  std::string name;       // "NAME.EXT", code page 437, upper case
  uint8_t attr = 0;       // the DOS attribute byte (10h for a directory)
  uint16_t time = 0;      // packed DOS time
  uint16_t date = 0;      // packed DOS date
  uint32_t size = 0;
  uint64_t id = 0;        // the same entry keeps it while the volume is open (FileId)
  std::string long_name;  // the name as stored in full (UTF-8), for the title; may be empty
};

// A member opened to read, in blocks.
class VolumeReader {
 public:
  virtual ~VolumeReader() = default;
  // Bytes read into buf, 0 at the end, -1 on failure.
  virtual long read(char* buf, size_t capacity) = 0;
  virtual uint32_t size() const = 0;
  // To an absolute offset; false when it cannot go there.
  virtual bool seek(uint32_t pos) = 0;
};

// A member whose every byte can be reached at once (in memory, or at known
// places on the disk): a seek only moves pos_, which read goes on from.
class DirectReader : public VolumeReader {
 public:
  explicit DirectReader(uint32_t size) : size_(size) {}
  uint32_t size() const final { return size_; }
  bool seek(uint32_t pos) final {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }

 protected:
  const uint32_t size_;
  uint32_t pos_ = 0;
};

// A file being written; it replaces (or becomes) its entry only on commit,
// so an abandoned write leaves the volume as it was.
class VolumeWriter {
 public:
  virtual ~VolumeWriter() = default;  // without commit: abandoned, nothing kept
  // Bytes written, or -1 (the disk is full, or the image failed).
  virtual long write(const char* data, size_t length) = 0;
  // Makes the file its entry, with this DOS time and date; false changes nothing.
  virtual bool commit(uint16_t time, uint16_t date) = 0;
};

// Why a write to a volume failed, for the message DOS would give.
enum class VolumeError : uint8_t { None, NotFound, AccessDenied, DiskFull, Exists, NotEmpty, Damaged };

class Volume {
 public:
  enum class Kind : uint8_t { Archive, CdImage, FloppyImage, HardDiskImage };
  virtual ~Volume() = default;

  virtual Kind kind() const = 0;
  // No write can succeed: an archive, a CD, a write-protected image.
  virtual bool read_only() const = 0;
  // The host file behind the volume (the archive, the image).
  virtual const std::string& host_file() const = 0;

  // Checks the host file's identity and reads the volume again when another
  // program changed it; entries still there keep their names and ids.
  virtual void refresh() = 0;

  // The directory's entries (no "." or ".."), or false when it is not there
  // or cannot be read.
  virtual bool list(const VolumePath& dir, std::vector<VolumeEntry>& out) = 0;
  // One entry of the directory by its name (any case), or false; a volume
  // with an index of its own answers without listing the directory.
  virtual bool find(const VolumePath& dir, std::string_view name, VolumeEntry& out);
  virtual std::unique_ptr<VolumeReader> open_read(const VolumePath& file, VolumeError& error) = 0;

  // Writes, each all or nothing. A read-only volume refuses them all.
  virtual std::unique_ptr<VolumeWriter> create(const VolumePath& file, VolumeError& error) = 0;
  virtual VolumeError rename(const VolumePath& from, const VolumePath& to) = 0;
  virtual VolumeError remove(const VolumePath& file) = 0;
  virtual VolumeError make_dir(const VolumePath& dir) = 0;
  virtual VolumeError remove_dir(const VolumePath& dir) = 0;
  virtual VolumeError set_attributes(const VolumePath& path, uint8_t attr) = 0;
  virtual VolumeError set_time(const VolumePath& file, uint16_t time, uint16_t date) = 0;

  // The allocation figures DOS reports, and the bytes free.
  virtual void fat_info(FatInfo& info, uint64_t& free_bytes) = 0;
  // The volume label, empty when it has none.
  virtual std::string label() { return {}; }

  // Before another program (DOSBox) uses the host file: everything written
  // back and the file let go of; take_back reads it again afterwards.
  virtual void let_go() {}
  virtual void take_back() {}
};

}  // namespace host::dosfs
