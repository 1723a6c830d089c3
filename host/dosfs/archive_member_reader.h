#pragma once
// Opening an archive with the formats a volume reads, and the readers of its members.
#include <archive.h>
#include <locale.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/common/unique_fd.h"
#include "host/dosfs/archive_headers.h"
#include "host/dosfs/volume.h"

namespace host::dosfs {

// Names stored as UTF-8 are given as UTF-8 only in a UTF-8 locale: this
// thread takes one while it lives, and nothing else sees it.
class Utf8Names {
 public:
  Utf8Names();
  ~Utf8Names();
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t old_ = locale_t(0);
};

// The archive file as one scan found it, held open by the volume and every
// reader of it: a replaced archive is still read as it was until they let go.
struct ArchiveFile {
  common::UniqueFd fd;
  std::string path;  // where it was found, for a program that reads it too
  std::shared_ptr<const BytePatches> patches;  // what the general reader is shown otherwise
};
using SharedArchive = std::shared_ptr<const ArchiveFile>;

// An archive opened to read, with the formats and options of the volumes;
// it reads by offset, so that many sessions share one descriptor.
class ArchiveSession {
 public:
  explicit ArchiveSession(const ArchiveFile& file);
  ~ArchiveSession();
  ArchiveSession(const ArchiveSession&) = delete;
  ArchiveSession& operator=(const ArchiveSession&) = delete;
  bool ok() const { return ok_; }
  struct archive* get() const { return a_; }

 private:
  static la_ssize_t read_cb(struct archive*, void* self, const void** buf);
  static la_int64_t skip_cb(struct archive*, void* self, la_int64_t n);
  static la_int64_t seek_cb(struct archive*, void* self, la_int64_t offset, int whence);
  struct archive* a_;
  bool ok_ = false;
  int fd_;
  int64_t pos_ = 0, size_ = 0;
  const BytePatches* patches_;
  std::unique_ptr<char[]> buf_;
};

// The member at ordinal (its place among the archive's headers), read from the archive.
std::unique_ptr<VolumeReader> read_member(SharedArchive archive, int64_t ordinal, uint32_t size);
// A ZIP member stored or deflated, read straight from its place in the file
// (no walk through the members before it); null when its header is not
// where the directory says.
std::unique_ptr<VolumeReader> read_zip_member(SharedArchive archive, const StoredHeader& header);
// A member unpacked into a file, at offset within it.
std::unique_ptr<VolumeReader> file_member_reader(std::shared_ptr<const common::UniqueFd> file, uint64_t offset,
                                                 uint32_t size);
// A ZIP member in a method of PKZIP 1.x, read through Info-ZIP's unzip when
// it is installed; null otherwise.
std::unique_ptr<VolumeReader> read_with_unzip(const ArchiveFile& archive, const std::string& stored_name,
                                              uint32_t size);

}  // namespace host::dosfs
