// The built-in COPY: one file, a pattern's files, or many into one; DOS names and messages, carried out on the host
// files behind the DOS drives by the host copy.
#include "host/interpreter/copy_command.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "host/common/shown_text.h"
#include "host/common/unique_fd.h"
#include "host/common/words.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"
#include "host/interpreter/host_copy.h"

namespace host::interpreter {
namespace {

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

// Asked of the drive layer, not by selecting the drive and back, which
// would move the process and end the searches going on.
bool drive_exists(HostPaths& paths, char letter) {
  std::string file;
  return paths.drive_kind(letter - 'A', file) != DriveKind::None;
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
CopyFailure copy_from_volume(DosFs& dos, const std::string& source_dos, const WriteTarget& target, CopyRun* run) {
  const int h = dos.open(source_dos.c_str(), StreamMode::ReadBinary);
  uint16_t time = 0, date = 0;
  time_t when = 0;
  if (h < 0 || dos.get_file_time(h, time, date) != 0 || !host::dosfs::unpack_dos_time(time, date, when)) {
    if (h >= 0) dos.close(h);
    ::close(target.dir_fd);
    return CopyFailure::AccessDenied;
  }
  const CopyFailure f = copy_stream(dos, h, timespec{when, 0}, target, run);
  dos.close(h);
  return f;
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

std::string copied(size_t n) {
  std::string count = std::to_string(n);
  return std::string(count.size() < 9 ? 9 - count.size() : 0, ' ') + count + " file(s) copied\n";
}

int refuse(InterpreterSession& session, const std::string& text, size_t done = 0) {
  session.print(text);
  session.print(copied(done));
  session.hold_message();
  return 1;
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Where the last component of a DOS path starts.
size_t leaf_start(std::string_view path) {
  size_t cut = drive_letter(path) ? 2 : 0;
  for (size_t i = cut; i < path.size(); ++i)
    if (is_sep(path[i])) cut = i + 1;
  return cut;
}

// A source as COPY's search finds it: a host file, opened once so that
// everything after reads what was opened, or a member of an archive, which
// has no host path and is read through the drive layer.
struct Source {
  common::UniqueFd in;
  std::string host;  // the host file, if it is one
  std::string name;  // the host name a copy of it is made under in a directory
  bool from_volume = false;
};

// A member's name as its archive stores it, for the copy's host name. That
// name is outside input: one a terminal would read as commands or show as
// another, or one the host cannot take, gives way to the DOS name (empty).
std::string plain_stored_name(HostPaths& paths, const std::string& source_dos) {
  const std::string name = paths.stored_name(source_dos.c_str());
  return name.size() <= NAME_MAX && common::shown_text(name) == name ? name : std::string();
}

// Hidden and system files are not found by COPY's search; the entry those
// bits were read from must be the file open. False when there is no such file.
bool open_source(DosFs& dos, HostPaths& paths, const std::string& source_dos, Source& out) {
  int attr = -1;
  out.in.reset(paths.open_source(source_dos.c_str(), out.host, attr));
  out.name = basename_of(out.host);
  if (out.in.valid() && attr >= 0) return !out.host.empty() && !(attr & kHiddenOrSystem);  // read from the file open
  attr = dos.get_attributes(source_dos.c_str());
  out.from_volume = out.host.empty() && attr >= 0 && !(attr & kDirectory) &&
                    kind_of_drive(dos, paths, source_dos) > DriveKind::Directory;
  if (out.from_volume) {
    out.name = plain_stored_name(paths, source_dos);
    return !(attr & kHiddenOrSystem);
  }
  struct stat src {};
  FileId id;
  return out.in.valid() && !out.host.empty() && attr >= 0 && !(attr & kHiddenOrSystem) &&
         fstat(out.in.get(), &src) == 0 && dos.file_id(source_dos.c_str(), id) == 0 &&
         id == FileId{uint64_t(src.st_dev), uint64_t(src.st_ino)};
}

const char* target_failure(TargetResult r) {
  switch (r) {
    case TargetResult::Ok: return nullptr;
    case TargetResult::NoPath: return "Invalid path\n";
    case TargetResult::BadName: return "File creation error\n";
    case TargetResult::Outside: return "Access denied\n";
  }
  return "File creation error\n";
}

// What the destination is: a directory (or drive) each file goes into under
// its own name, a pattern each name is mapped through, or one file.
enum class Into { Directory, Pattern, File };

struct Destination {
  Into into = Into::File;
  std::string dos, parent, leaf;
  std::string host;  // the host file it names now, if any
};

// The DOS path a source is written to, and the host name it is created under
// when new; false with DOS's message when it can have none.
bool target_of(const Destination& d, const std::string& source_leaf, const std::string& source_name,
               std::string& target_dos, std::string& new_name, const char*& why) {
  why = "File creation error\n";
  new_name.clear();
  std::string name;
  switch (d.into) {
    case Into::Directory:
      // The directory may already hold the file under its DOS name, in any case.
      target_dos = join_dos(d.dos, source_leaf);
      new_name = source_name;
      return true;
    case Into::Pattern:
      if (!new_file_name(host::dosfs::fcb_map(host::dosfs::fcb_pattern(d.leaf), source_leaf), name)) return false;
      target_dos = join_dos(d.parent, name);
      return true;
    case Into::File:
      target_dos = d.dos;
      if (struct stat st {}; d.host.empty() || stat(d.host.c_str(), &st) != 0) {
        if (!new_file_name(d.leaf, name)) return false;
        target_dos = join_dos(d.parent, name);  // "NAME." is NAME, which may be there already
      }
      return true;
  }
  return false;
}

// Every source, in the order found, into the one destination file.
int combine(DosFs& dos, HostPaths& paths, const std::vector<std::string>& sources, const Destination& dest,
            InterpreterSession& session, CopyRun* pending) {
  std::string target_dos, new_name;
  const char* why = nullptr;
  if (!target_of(dest, {}, {}, target_dos, new_name, why)) return refuse(session, why);
  WriteTarget target;
  if (const char* bad = target_failure(paths.write_target(target_dos.c_str(), new_name, target)))
    return refuse(session, bad);
  size_t next = 0;
  const NextSource next_source = [&](bool& failed) {
    if (next == sources.size()) return -1;
    const std::string& source = sources[next++];
    session.print(ascii_upper(source) + "\n");
    Source src;
    if (!open_source(dos, paths, source, src)) {
      session.print("File not found - " + ascii_upper(source) + "\n");
      failed = true;
    } else if (src.from_volume) {
      session.print("Access denied\n");  // members are copied one by one only
      failed = true;
    }
    return failed ? -1 : src.in.release();
  };
  if (CopyFailure f = combine_host_files(next_source, target, pending); f != CopyFailure::None)
    return f == CopyFailure::Stopped ? refuse(session, "") : refuse(session, message(f));
  paths.written(target);
  session.print(copied(1));
  session.hold_message();
  return 0;
}

}  // namespace

int copy_command(DosFs& dos, HostPaths& paths, std::string_view args, InterpreterSession& session,
                 CopyRun* written) {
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
    if (char d = drive_letter(*p); d && !drive_exists(paths, d)) return refuse(session, "Invalid drive specification\n");

  // A pattern's files are found first, so that what the copies add to the
  // directory is never found among them.
  const size_t cut = leaf_start(source_dos);
  const std::string source_prefix = source_dos.substr(0, cut);
  const bool many = has_wildcards(std::string_view(source_dos).substr(cut));
  std::vector<std::string> sources;
  if (many) {
    FindRecord rec;
    for (int r = dos.find_first(source_dos.c_str(), 0, rec); r == 0; r = dos.find_next(rec))
      sources.push_back(source_prefix + rec.name);
    if (sources.empty()) return refuse(session, "File not found - " + ascii_upper(source_dos) + "\n");
  } else {
    sources.push_back(source_dos);
  }

  // What cannot be written, as DOS says of a write-protected place, once the
  // source is known to be there.
  if (read_only_kind(kind_of_drive(dos, paths, dest_dos))) {
    if (many) session.print(ascii_upper(sources[0]) + "\n");
    Source src;
    if (!open_source(dos, paths, sources[0], src))
      return refuse(session, "File not found - " + ascii_upper(sources[0]) + "\n");
    return refuse(session, "Access denied\n");
  }

  Destination dest;
  dest.dos = dest_dos;
  split(dest_dos, dest.parent, dest.leaf);
  // A disk image has no host files: what its entries are, the drive layer says.
  const bool to_image = disk_image_kind(kind_of_drive(dos, paths, dest_dos));
  if (to_image) {
    const int dest_attr = dos.get_attributes(dest_dos.c_str());
    if (dest.leaf.empty() || dest.leaf == "." || dest.leaf == ".." || (dest_attr >= 0 && (dest_attr & kDirectory)))
      dest.into = Into::Directory;
    else if (has_wildcards(dest.leaf))
      dest.into = Into::Pattern;
    else if (many)
      return refuse(session, "File creation error\n");  // joining files is for host drives
  } else {
    dest.host = dir_host(paths, dest_dos);
    if (dest.leaf.empty() || dest.leaf == "." || dest.leaf == ".." || is_dir(dest.host)) {
      if (!is_dir(dest.leaf.empty() ? dir_host(paths, dest.parent) : dest.host)) return refuse(session, "Invalid path\n");
      dest.into = Into::Directory;
    } else if (has_wildcards(dest.leaf)) {
      dest.into = Into::Pattern;
    }
  }

  CopyRun own;
  CopyRun* pending = written ? written : &own;
  if (many && dest.into == Into::File) return combine(dos, paths, sources, dest, session, pending);

  size_t done = 0;
  for (const std::string& source : sources) {
    if (many) session.print(ascii_upper(source) + "\n");
    Source src;
    if (!open_source(dos, paths, source, src))
      return refuse(session, "File not found - " + ascii_upper(source) + "\n", done);
    std::string target_dos, new_name;
    const char* why = nullptr;
    if (!target_of(dest, source.substr(leaf_start(source)), src.name, target_dos, new_name, why))
      return refuse(session, why, done);
    if (to_image) {
      FileId a, b;
      if (dos.file_id(source.c_str(), a) == 0 && dos.file_id(target_dos.c_str(), b) == 0 && a == b)
        return refuse(session, message(CopyFailure::SameFile), done);
      if (CopyFailure f = copy_to_image(dos, src.from_volume ? -1 : src.in.get(), source, target_dos);
          f != CopyFailure::None)
        return refuse(session, message(f), done);
      ++done;
      continue;
    }
    WriteTarget target;
    if (const char* bad = target_failure(paths.write_target(target_dos.c_str(), new_name, target)))
      return refuse(session, bad, done);
    const CopyFailure f = src.from_volume ? copy_from_volume(dos, source, target, pending)
                                          : copy_host_file(src.in.get(), target, pending);
    if (f != CopyFailure::None) return refuse(session, message(f), done);
    paths.written(target);
    ++done;
  }
  session.print(copied(done));
  session.hold_message();
  return 0;
}

}  // namespace host::interpreter
