// The built-in COPY: one file, DOS names and messages, carried out on the host
// files behind the DOS drives by the host copy.
#include "host/interpreter/copy_command.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <string>
#include <vector>

#include "host/common/shown_text.h"
#include "host/common/words.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"
#include "host/interpreter/host_copy.h"

namespace host::interpreter {
namespace {

constexpr const char* kNoneCopied = "        0 file(s) copied\n";
constexpr const char* kOneCopied = "        1 file(s) copied\n";
constexpr uint16_t kHiddenOrSystem = 0x06, kDirectory = 0x10;

using common::ascii_upper;

// What DOS says when the host copy fails.
const char* message(CopyFailure f) {
  switch (f) {
    case CopyFailure::SameFile: return "File cannot be copied onto itself\n";
    case CopyFailure::AccessDenied: return "Access denied\n";
    case CopyFailure::DiskFull: return "Insufficient disk space\n";
    default: return "File creation error\n";
  }
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// "X:" when the path starts with a drive letter, else 0.
char drive_letter(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':') {
    char c = ascii_upper(p[0]);
    if (c >= 'A' && c <= 'Z') return c;
  }
  return 0;
}

// Selecting a drive DOS does not have keeps the current one, so a round trip
// tells whether it exists and leaves everything as it was.
bool drive_exists(DosFs& dos, char letter) {
  const int current = dos.get_drive();
  const int wanted = letter - 'A';
  if (wanted == current) return true;
  dos.set_drive(wanted);
  const bool exists = dos.get_drive() == wanted;
  dos.set_drive(current);
  return exists;
}

// The last component of a DOS path and what comes before it ("X:", "\",
// "X:\SUB", or empty for the current directory).
void split(std::string_view path, std::string& parent, std::string& leaf) {
  size_t cut = 0;
  if (drive_letter(path)) cut = 2;
  for (size_t i = cut; i < path.size(); ++i)
    if (is_sep(path[i])) cut = i + 1;
  leaf = std::string(path.substr(cut));
  parent = std::string(path.substr(0, cut));
  // "SUB\" names SUB; a lone "\" or "X:\" stays the root.
  if (parent.size() > 1 && is_sep(parent.back()) && !(parent.size() == 3 && parent[1] == ':'))
    parent.pop_back();
}

std::string join_dos(std::string_view dir, std::string_view name) {
  std::string s(dir);
  if (!s.empty() && !is_sep(s.back()) && s.back() != ':') s += '\\';
  s += name;
  return s;
}

// A new file's name obeys the rule of every new name on our drives (8.3,
// legal characters, no device); a trailing dot is not part of it.
bool new_file_name(std::string_view name, std::string& out) { return host::dosfs::valid_new_name(name, out); }

std::string basename_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The host directory a DOS path names; a bare drive names its current directory.
std::string dir_host(HostPaths& paths, const std::string& dos_path) {
  if (dos_path.empty()) return paths.host_cwd();
  std::string h = paths.host_path(dos_path.c_str());
  if (h.empty() && dos_path.back() == ':') h = paths.host_path((dos_path + ".").c_str());
  return h;
}

bool is_dir(const std::string& host) {
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the drive of a DOS path (the current one when it names none) is.
DriveKind kind_of_drive(DosFs& dos, HostPaths& paths, std::string_view dos_path) {
  const char letter = drive_letter(dos_path);
  std::string file;
  return paths.drive_kind(letter ? letter - 'A' : dos.get_drive(), file);
}

bool read_only_kind(DriveKind k) { return k == DriveKind::Archive || k == DriveKind::CdImage; }

// A member copied byte for byte in blocks, with its own date.
CopyFailure copy_from_volume(DosFs& dos, const std::string& source_dos, const WriteTarget& target) {
  const int h = dos.open(source_dos.c_str(), StreamMode::ReadBinary);
  uint16_t time = 0, date = 0;
  time_t when = 0;
  if (h < 0 || dos.get_file_time(h, time, date) != 0 || !host::dosfs::unpack_dos_time(time, date, when)) {
    if (h >= 0) dos.close(h);
    ::close(target.dir_fd);
    return CopyFailure::AccessDenied;
  }
  const CopyFailure f = copy_stream(dos, h, timespec{when, 0}, target);
  dos.close(h);
  return f;
}

// A member's name as its archive stores it, for the copy's host name. That
// name is outside input: one a terminal would read as commands or show as
// another, or one the host cannot take, gives way to the DOS name (empty).
std::string plain_stored_name(HostPaths& paths, const std::string& source_dos) {
  const std::string name = paths.stored_name(source_dos.c_str());
  return name.size() <= NAME_MAX && common::shown_text(name) == name ? name : std::string();
}

bool disk_image_kind(DriveKind k) { return k == DriveKind::FloppyImage || k == DriveKind::HardDiskImage; }

// Onto a disk image through the drive layer, byte for byte: the file becomes
// its entry only when all of it is written, so a full disk leaves nothing.
// The source is the open host file in, or (in < 0) source_dos read through
// the drive layer.
CopyFailure copy_to_image(DosFs& dos, int in, const std::string& source_dos, const std::string& target_dos) {
  int src = -1;
  if (in < 0 && (src = dos.open(source_dos.c_str(), StreamMode::ReadBinary)) < 0) return CopyFailure::AccessDenied;
  const int out = dos.open(target_dos.c_str(), StreamMode::WriteBinary);
  if (out < 0) {
    if (src >= 0) dos.close(src);
    return dos.get_attributes(target_dos.c_str()) >= 0 ? CopyFailure::AccessDenied : CopyFailure::CreationError;
  }
  CopyFailure f = CopyFailure::None;
  char buf[65536];
  for (;;) {
    const long n = src >= 0 ? dos.read_block(src, buf, int(sizeof buf)) : ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      f = CopyFailure::CreationError;
      break;
    }
    if (dos.write(out, buf, int(n)) != int(n)) {
      f = CopyFailure::DiskFull;
      break;
    }
  }
  if (src >= 0) dos.close(src);
  // A failed write was marked: the close abandons it.
  if (dos.close(out) != 0 && f == CopyFailure::None) f = CopyFailure::DiskFull;
  return f;
}

int refuse(InterpreterSession& session, const std::string& text) {
  session.print(text);
  session.print(kNoneCopied);
  session.hold_message();
  return 1;
}

}  // namespace

int copy_command(DosFs& dos, HostPaths& paths, std::string_view args, InterpreterSession& session) {
  std::vector<std::string_view> params;
  for (std::string_view w : common::split_words(args)) {
    if (w[0] == '/') {
      // Overwriting is silent, as in a batch file; verifying and binary mode are what a copy does anyway.
      std::string sw = ascii_upper(w);
      if (sw == "/Y" || sw == "/V" || sw == "/B") continue;
      session.print("Invalid switch - " + std::string(w) + "\n");
      session.hold_message();
      return 1;
    }
    params.push_back(w);
  }
  if (params.empty()) {
    session.print("Required parameter missing\n");
    session.hold_message();
    return 1;
  }
  if (params.size() > 2) {
    session.print("Too many parameters - " + std::string(params[2]) + "\n");
    session.hold_message();
    return 1;
  }
  const std::string source_dos(params[0]);
  const std::string dest_dos(params.size() > 1 ? params[1] : std::string_view());

  for (const std::string* p : {&source_dos, &dest_dos})
    if (char d = drive_letter(*p); d && !drive_exists(dos, d)) return refuse(session, "Invalid drive specification\n");

  // The source is opened once, and everything after reads what was opened.
  // Hidden and system files are not found by COPY's search; the entry those
  // bits were read from must be the file open.
  const std::string source = paths.host_path(source_dos.c_str());
  const int in = paths.open_to_read(source_dos.c_str());
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } in_closer{in};
  const int source_attr = dos.get_attributes(source_dos.c_str());
  struct stat src {};
  // A member of an archive has no host path: it is read through the drive layer.
  const bool from_volume = source.empty() && source_attr >= 0 && !(source_attr & kDirectory) &&
                           kind_of_drive(dos, paths, source_dos) > DriveKind::Directory;
  FileId id;
  if (!from_volume &&
      (in < 0 || source.empty() || source_attr < 0 || (source_attr & kHiddenOrSystem) || fstat(in, &src) != 0 ||
       dos.file_id(source_dos.c_str(), id) != 0 || !(id == FileId{uint64_t(src.st_dev), uint64_t(src.st_ino)})))
    return refuse(session, "File not found - " + ascii_upper(source_dos) + "\n");
  if (from_volume && (source_attr & kHiddenOrSystem))
    return refuse(session, "File not found - " + ascii_upper(source_dos) + "\n");
  // What cannot be written, as DOS says of a write-protected place.
  if (read_only_kind(kind_of_drive(dos, paths, dest_dos))) return refuse(session, "Access denied\n");

  std::string parent_dos, leaf;
  split(source_dos, parent_dos, leaf);
  const std::string source_leaf = leaf;

  if (disk_image_kind(kind_of_drive(dos, paths, dest_dos))) {
    // Into a directory of the image under the source's DOS name, or as the file named.
    std::string target_dos = dest_dos;
    split(dest_dos, parent_dos, leaf);
    const int dest_attr = dos.get_attributes(dest_dos.c_str());
    if (leaf.empty() || leaf == "." || leaf == ".." || (dest_attr >= 0 && (dest_attr & kDirectory))) {
      target_dos = join_dos(dest_dos, source_leaf);
    } else if (dest_attr < 0) {
      std::string name;
      if (!new_file_name(leaf, name)) return refuse(session, "File creation error\n");
      target_dos = join_dos(parent_dos, name);
    }
    FileId a, b;
    if (dos.file_id(source_dos.c_str(), a) == 0 && dos.file_id(target_dos.c_str(), b) == 0 && a == b)
      return refuse(session, message(CopyFailure::SameFile));
    if (CopyFailure f = copy_to_image(dos, from_volume ? -1 : in, source_dos, target_dos); f != CopyFailure::None)
      return refuse(session, message(f));
    session.print(kOneCopied);
    session.hold_message();
    return 0;
  }

  // Where the copy goes: a file, old or new, or a directory it goes into under
  // the source's own name. Only the drive layer says which host file that is.
  std::string target_dos = dest_dos, new_name;
  const std::string dest_host = dir_host(paths, dest_dos);
  split(dest_dos, parent_dos, leaf);
  if (leaf.empty() || leaf == "." || leaf == ".." || is_dir(dest_host)) {
    if (!is_dir(leaf.empty() ? dir_host(paths, parent_dos) : dest_host)) return refuse(session, "Invalid path\n");
    // The directory may already hold the file under its DOS name, in any case.
    target_dos = join_dos(dest_dos, source_leaf);
    new_name = from_volume ? plain_stored_name(paths, source_dos) : basename_of(source);
  } else if (struct stat st {}; dest_host.empty() || stat(dest_host.c_str(), &st) != 0) {
    std::string name;
    if (!new_file_name(leaf, name)) return refuse(session, "File creation error\n");
    target_dos = join_dos(parent_dos, name);  // "NAME." is NAME, which may be there already
  }
  WriteTarget target;
  switch (paths.write_target(target_dos.c_str(), new_name, target)) {
    case TargetResult::Ok: break;
    case TargetResult::NoPath: return refuse(session, "Invalid path\n");
    case TargetResult::BadName: return refuse(session, "File creation error\n");
    case TargetResult::Outside: return refuse(session, "Access denied\n");
  }
  if (CopyFailure f = from_volume ? copy_from_volume(dos, source_dos, target) : copy_host_file(in, target);
      f != CopyFailure::None)
    return refuse(session, message(f));
  session.print(kOneCopied);
  session.hold_message();
  return 0;
}

}  // namespace host::interpreter
