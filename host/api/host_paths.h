#pragma once
#include <cstdint>
#include <string>

namespace host {

// Where a file named by a DOS path is to be written: its directory, open and
// checked to lie on the drive (what a descriptor names cannot be swapped),
// and the entry's host name in it, a link within the drive already followed.
// The writer creates and renames only relative to dir_fd, and closes it.
struct WriteTarget {
  int dir_fd = -1;
  std::string name;
  bool exists = false;
  std::string dir;  // the directory's host path: the drive's own bookkeeping
};

enum class TargetResult {
  Ok,
  NoPath,   // the directory is not there
  BadName,  // no new file can have that name
  Outside,  // it leads out of the drive
};

// What a drive's entries come from.
enum class DriveKind : uint8_t { None, Directory, Archive, CdImage, FloppyImage, HardDiskImage };

// The host files behind the DOS drives. Only bindings that hand those files
// to host programs, main/ which wires them, and the platform for the
// display's title use this: the program works through DosFs alone.
class HostPaths {
 public:
  virtual ~HostPaths() = default;
  // The host path a DOS path names, or empty when it names nothing on the host.
  virtual std::string host_path(const char* dos_path) = 0;
  // The host directory of the current drive's current directory.
  virtual std::string host_cwd() = 0;
  // The file a DOS path names, to write. A name not there yet is created as
  // new_name when given (a host name), else under the path's last component.
  virtual TargetResult write_target(const char* dos_path, const std::string& new_name, WriteTarget& out) = 0;
  // The writer has put a file in place at target (its directory may be closed
  // by now): what the drive knows of the directory can follow without reading
  // it again. A writer that does not say so costs a read, nothing more.
  virtual void written(const WriteTarget& /*target*/) {}
  // The path to show for a DOS path (empty: the current directory): its host
  // path, or within an archive the archive's path and the member's names.
  // Within a disk image, the image's path, a colon and the DOS path below it.
  virtual std::string shown_path(const char* dos_path) { return dos_path[0] ? host_path(dos_path) : host_cwd(); }
  // The last name of what a DOS path names, as stored (a member's long name).
  virtual std::string stored_name(const char* dos_path) {
    const std::string host = host_path(dos_path);
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
  }
  // What drive (0 = A) is, and the host directory or file behind it.
  virtual DriveKind drive_kind(int drive, std::string& host_file) {
    host_file = host_path((std::string(1, char('A' + drive)) + ":\\").c_str());
    return host_file.empty() ? DriveKind::None : DriveKind::Directory;
  }
  // The regular file a DOS path names, open to read (a link within the drive
  // followed), or -1: opened once and checked as opened, so nothing swapped
  // in meanwhile is read and no FIFO holds the caller. The caller closes it.
  virtual int open_to_read(const char* dos_path) = 0;
  // The same, with what a copy needs of the file in one look: its host path,
  // and its DOS attributes read from the very file open, or -1 when they were
  // not (the caller asks for them, and checks they are the file's).
  virtual int open_source(const char* dos_path, std::string& host, int& attributes) {
    host = host_path(dos_path);
    attributes = -1;
    return open_to_read(dos_path);
  }
  // Before another program (DOSBox) uses the disk images behind drives: all
  // written back and let go of (lend true); taken back and read again after.
  virtual void lend_images(bool /*lend*/) {}
};

}  // namespace host
