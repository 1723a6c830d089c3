// The built-in COPY: one file, DOS names and messages, carried out on the host
// files behind the DOS drives. A copy never destroys data: it is written to a
// temporary file beside the destination and renamed into place only when whole.
#include "host/interpreter/copy_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dosfs/dos_names.h"

namespace host::interpreter {
namespace {

constexpr const char* kNoneCopied = "        0 file(s) copied\n";
constexpr const char* kOneCopied = "        1 file(s) copied\n";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::vector<std::string_view> words(std::string_view args) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < args.size()) {
    while (i < args.size() && (args[i] == ' ' || args[i] == '\t')) ++i;
    size_t start = i;
    while (i < args.size() && args[i] != ' ' && args[i] != '\t') ++i;
    if (i > start) out.push_back(args.substr(start, i - start));
  }
  return out;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// "X:" when the path starts with a drive letter, else 0.
char drive_letter(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':') {
    char c = p[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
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
bool new_file_name(std::string_view name, std::string& out) {
  if (!host::dosfs::valid_new_name(name, out)) return false;
  return upper(out.substr(0, out.find('.'))) != "CLOCK$";
}

std::string basename_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The host directory a DOS path names; a bare drive names its current directory.
std::string dir_host(DosFs& dos, const std::string& dos_path) {
  if (dos_path.empty()) return dos.host_cwd();
  std::string h = dos.host_path(dos_path.c_str());
  if (h.empty() && dos_path.back() == ':') h = dos.host_path((dos_path + ".").c_str());
  return h;
}

bool is_dir(const std::string& host) {
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Fail { None, AccessDenied, DiskFull, CreationError };

const char* message(Fail f) {
  switch (f) {
    case Fail::AccessDenied: return "Access denied\n";
    case Fail::DiskFull: return "Insufficient disk space\n";
    default: return "File creation error\n";
  }
}

Fail fail_of(int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT) return Fail::DiskFull;
  if (err == EACCES || err == EPERM || err == EROFS) return Fail::AccessDenied;
  return Fail::CreationError;
}

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// A fresh file in dir that no one else names; the umask applies, as to any new file.
int create_temporary(const std::string& dir, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir + "/.kob-copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Copies source into target (replacing it when it exists) through a temporary
// file in target's directory, keeping the source's modification time.
Fail copy_file(const std::string& source, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail::AccessDenied;
  struct stat src {};
  if (fstat(in, &src) != 0) {
    close(in);
    return Fail::CreationError;
  }
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  // A read-only file is DOS's to refuse; the host's owner could still write it.
  if (replacing && !(old.st_mode & S_IWUSR)) {
    close(in);
    return Fail::AccessDenied;
  }
  size_t slash = target.find_last_of('/');
  std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  std::string temp;
  int out = create_temporary(dir, temp);
  if (out < 0) {
    int err = errno;
    close(in);
    return fail_of(err);
  }
  Fail result = Fail::None;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = Fail::CreationError;
      break;
    }
    if (n == 0) break;
    if (!write_all(out, buf, size_t(n))) {
      result = fail_of(errno);
      break;
    }
  }
  close(in);
  if (result == Fail::None && replacing) fchmod(out, old.st_mode & 07777);
  if (result == Fail::None) {
    struct timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
    futimens(out, times);
    if (fsync(out) != 0) result = fail_of(errno);
  }
  if (close(out) != 0 && result == Fail::None) result = fail_of(errno);
  if (result == Fail::None && rename(temp.c_str(), target.c_str()) != 0) result = fail_of(errno);
  if (result != Fail::None) unlink(temp.c_str());
  return result;
}

int refuse(InterpreterSession& session, const std::string& text) {
  session.print(text);
  session.print(kNoneCopied);
  session.hold_message();
  return 1;
}

}  // namespace

int copy_command(DosFs& dos, std::string_view args, InterpreterSession& session) {
  std::vector<std::string_view> params;
  for (std::string_view w : words(args)) {
    if (w[0] == '/') {
      // Overwriting is silent, as in a batch file; verifying and binary mode are what a copy does anyway.
      std::string sw = upper(w);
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

  // Hidden and system files are not found by COPY's search.
  const std::string source = dos.host_path(source_dos.c_str());
  const int source_attr = dos.get_attributes(source_dos.c_str());
  struct stat src {};
  if (source.empty() || source_attr < 0 || (source_attr & 0x06) || stat(source.c_str(), &src) != 0 ||
      !S_ISREG(src.st_mode))
    return refuse(session, "File not found - " + upper(source_dos) + "\n");

  std::string parent_dos, leaf;
  split(source_dos, parent_dos, leaf);
  const std::string source_leaf = leaf;

  // Where the copy goes: an existing file, a new file, or a directory it goes into.
  std::string target;
  const std::string dest_host = dir_host(dos, dest_dos);
  split(dest_dos, parent_dos, leaf);
  if (leaf.empty() || leaf == "." || leaf == ".." || is_dir(dest_host)) {
    const std::string dir = leaf.empty() ? dir_host(dos, parent_dos) : dest_host;
    if (!is_dir(dir)) return refuse(session, "Invalid path\n");
    // The directory may already hold the file under its DOS name, in any case.
    std::string existing = dos.host_path(join_dos(dest_dos, source_leaf).c_str());
    struct stat st {};
    target = !existing.empty() && stat(existing.c_str(), &st) == 0 ? existing : dir + "/" + basename_of(source);
  } else {
    struct stat st {};
    if (!dest_host.empty() && stat(dest_host.c_str(), &st) == 0) {
      target = dest_host;
    } else {
      const std::string dir = dir_host(dos, parent_dos);
      if (!is_dir(dir)) return refuse(session, "Invalid path\n");
      std::string name;
      if (!new_file_name(leaf, name)) return refuse(session, "File creation error\n");
      // "NAME." is NAME, which may be there already.
      const std::string named = name == leaf ? dest_host : dos.host_path(join_dos(parent_dos, name).c_str());
      target = named.empty() ? (dir == "/" ? "/" : dir + "/") + name : named;
    }
  }

  struct stat dst {};
  if (stat(target.c_str(), &dst) == 0) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
      return refuse(session, "File cannot be copied onto itself\n");
    if (!S_ISREG(dst.st_mode)) return refuse(session, "File creation error\n");
    // Replace the file a link points to, not the link.
    char real[PATH_MAX];
    if (realpath(target.c_str(), real)) target = real;
  }

  if (Fail f = copy_file(source, target); f != Fail::None) return refuse(session, message(f));
  session.print(kOneCopied);
  session.hold_message();
  return 0;
}

}  // namespace host::interpreter
