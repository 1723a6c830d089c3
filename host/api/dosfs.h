#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace host {

// Which host file an entry is: the same name may come to mean another file.
struct FileId {
  uint64_t dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};

// One directory entry as the DOS directory search returns it.
struct FindRecord {
  uint8_t attr = 0;
  uint16_t time = 0;  // packed DOS time
  uint16_t date = 0;  // packed DOS date
  int32_t size = 0;
  char name[13] = {};  // 8.3 name, NUL-terminated
  int search = -1;     // the search this record continues (private to the drive layer)
  FileId id;           // the host file found
};

// Figures of a drive's allocation, as DOS reports them.
struct FatInfo {
  uint8_t sectors_per_cluster = 0;
  uint8_t fat_id = 0;
  uint16_t clusters = 0;
  uint16_t bytes_per_sector = 0;
};

// DOS error 82, "cannot make directory entry", as a call gives it (negated)
// where the program tells it from other failures: DELETE was to move the
// file into the Trash, and no Trash can take it there; the file is kept.
inline constexpr int kNoTrashEntry = -82;

// WriteBinary: a new file, or one replaced whole, written byte for byte (COPY
// onto a disk image); WriteText the same with each "\n" written as CR LF.
enum class StreamMode : uint8_t { ReadBinary, ReadWriteBinary, WriteText, WriteBinary };

// DOS drives and their files. Paths are DOS paths (drive letter, backslashes,
// 8.3 names) resolved against the current drive and directory. Results follow
// DOS: 0 on success, -1 on failure, unless said otherwise.
class DosFs {
 public:
  virtual ~DosFs() = default;

  virtual int find_first(const char* pattern, uint16_t mask, FindRecord& rec) = 0;
  virtual int find_next(FindRecord& rec) = 0;

  virtual int get_attributes(const char* path) = 0;  // the attribute word, -1 on failure
  // Which host file an existing entry is now.
  virtual int file_id(const char* path, FileId& id) = 0;
  virtual int set_attributes(const char* path, uint16_t attr) = 0;

  virtual int rename_file(const char* from, const char* to) = 0;
  virtual int delete_file(const char* path) = 0;  // -1, or kNoTrashEntry
  virtual int make_dir(const char* path) = 0;
  virtual int remove_dir(const char* path) = 0;
  virtual int change_dir(const char* path) = 0;

  virtual int get_drive() = 0;  // 0 = A
  virtual void set_drive(int drive) = 0;
  // "C:\PATH" into buf; -1 (buf untouched) when it would not fit in capacity bytes.
  virtual int get_cwd(char* buf, int capacity) = 0;

  // Streams: a handle of 0 or more, -1 on failure.
  virtual int open(const char* path, StreamMode mode) = 0;
  virtual int close(int handle) = 0;
  virtual int read_byte(int handle) = 0;  // 0..255, -1 at the end of the file
  // Up to capacity bytes into buf: how many, 0 at the end, -1 on failure.
  virtual int read_block(int handle, char* buf, int capacity) {
    int n = 0;
    for (int c; n < capacity && (c = read_byte(handle)) >= 0;) buf[n++] = char(c);
    return n;
  }
  virtual int write(int handle, const char* data, int length) = 0;
  virtual int64_t get_pos(int handle) = 0;
  virtual int set_pos(int handle, int64_t pos) = 0;
  virtual int get_file_time(int handle, uint16_t& time, uint16_t& date) = 0;
  virtual int set_file_time(int handle, uint16_t time, uint16_t date) = 0;

  virtual int fat_info(int drive, FatInfo& info) = 0;  // drive 0 = current, 1 = A
};

}  // namespace host
