// DOS programs on a drive that is an archive or a CD image: DOSBox mounts a
// CD image itself; an archive is unpacked for the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "host/common/write_all.h"
#include "host/dosfs/dos_time.h"
#include "host/interpreter/dosbox.h"

namespace host::interpreter {
namespace {

constexpr uint64_t kUnpackCap = uint64_t(1) << 30;  // bytes one run may unpack
constexpr int kDepthMax = 32;  // what an ending signal's removal reaches (temporary_files)
constexpr uint16_t kEverything = 0x16;  // hidden, system and directories too
constexpr uint8_t kDirectory = 0x10;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// One member into host_dir under its DOS name, in blocks, with its date.
bool unpack_file(DosFs& dos, const std::string& dos_path, int dir_fd, const char* name, uint64_t& total) {
  const int h = dos.open(dos_path.c_str(), StreamMode::ReadBinary);
  if (h < 0) return false;
  const int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool good = fd >= 0;
  char buf[65536];
  for (int n; good && (n = dos.read_block(h, buf, sizeof buf)) != 0;) {
    total += uint64_t(n);
    good = n > 0 && total <= kUnpackCap && common::write_all(fd, buf, size_t(n)) == size_t(n);
  }
  uint16_t t = 0, d = 0;
  time_t when;
  if (good && dos.get_file_time(h, t, d) == 0 && dosfs::unpack_dos_time(t, d, when)) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    futimens(fd, times);
  }
  dos.close(h);
  if (fd >= 0 && ::close(fd) != 0) good = false;
  return good;
}

// A directory of the drive, walked by DOS searches: only names the drive
// layer gives (8.3, never "." or ".." as a child), made relative to dir_fd,
// so nothing can land outside it.
bool unpack_dir(DosFs& dos, const std::string& dos_dir, int dir_fd, int depth, uint64_t& total) {
  if (depth > kDepthMax) return false;
  std::vector<FindRecord> found;
  FindRecord r;
  for (int got = dos.find_first((dos_dir + "*.*").c_str(), kEverything, r); got == 0; got = dos.find_next(r))
    if (strcmp(r.name, ".") != 0 && strcmp(r.name, "..") != 0 && !strchr(r.name, '/')) found.push_back(r);
  for (const FindRecord& e : found) {
    const std::string path = dos_dir + e.name;
    if (!(e.attr & kDirectory)) {
      if (!unpack_file(dos, path, dir_fd, e.name, total)) return false;
      continue;
    }
    if (mkdirat(dir_fd, e.name, 0755) != 0) return false;
    const int sub = openat(dir_fd, e.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return false;
    const bool good = unpack_dir(dos, path + "\\", sub, depth + 1, total);
    ::close(sub);
    if (!good) return false;
  }
  return true;
}

}  // namespace

void mount_cd_images(HostPaths& paths, DosboxRun& run, bool used[26]) {
  for (int d = 0; d < 26; ++d) {
    std::string file;
    if (d == 'Z' - 'A') continue;
    const DriveKind kind = paths.drive_kind(d, file);
    if (kind == DriveKind::CdImage) run.mounts.push_back({char('A' + d), file, true});
    else if (kind == DriveKind::FloppyImage) run.mounts.push_back({char('A' + d), file, false, "floppy"});
    else if (kind == DriveKind::HardDiskImage) run.mounts.push_back({char('A' + d), file, false, "hdd"});
    else continue;
    used[d] = true;
  }
}

bool copy_protected_images(DosboxRun& run, const std::string& dir, std::string& error) {
  for (DosboxMount& m : run.mounts) {
    if (!m.disk_type) continue;
    struct stat st;
    struct statvfs vfs;
    const bool protected_file = stat(m.host_dir.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    const bool protected_fs = statvfs(m.host_dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    if (!protected_file && !protected_fs) continue;
    const std::string copy = dir + "/" + m.letter + ".img";
    const int in = ::open(m.host_dir.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool good = in >= 0 && out >= 0;
    char buf[65536];
    for (ssize_t n; good && (n = ::read(in, buf, sizeof buf)) != 0;)
      good = n > 0 && common::write_all(out, buf, size_t(n)) == size_t(n);
    if (in >= 0) ::close(in);
    if (out >= 0 && ::close(out) != 0) good = false;
    if (!good) {
      error = "Cannot copy the write-protected image for DOSBox\n";
      return false;
    }
    m.host_dir = copy;
  }
  return true;
}

bool plan_volume_run(DosFs& dos, HostPaths& paths, const std::string& dos_name, const std::vector<std::string>& args,
                     const std::string& unpack_dir_path, DosboxRun& run, std::string& error) {
  run = DosboxRun{};
  run.args = args;
  const int drive = dos.get_drive();
  const int part = dos_name.size() >= 2 && dos_name[1] == ':' ? upper(dos_name[0]) - 'A' : drive;
  char cwd[4096];
  if (drive < 0 || drive >= 26 || part < 0 || part >= 26 || dos.get_cwd(cwd, sizeof cwd) != 0) {
    error = "Bad command or file name\n";
    return false;
  }
  std::string current_root;  // the current drive's directory, when it is a host one
  for (int d = 0; d < 26; ++d) {
    if (d == 'Z' - 'A') continue;  // Z: is DOSBox's own
    std::string file;
    const DriveKind kind = paths.drive_kind(d, file);
    const char letter = char('A' + d);
    if (kind == DriveKind::Directory) {
      run.mounts.push_back({letter, file, false});
      if (d == drive) current_root = file;
    } else if (kind == DriveKind::Archive && (d == part || d == drive)) {
      // The program's archive, and the current drive's, where DOSBox starts.
      // What the program writes there goes with the directory after the run.
      uint64_t total = 0;
      const std::string root = unpack_dir_path + "/" + letter;
      ::mkdir(unpack_dir_path.c_str(), 0700);
      const int fd = ::mkdir(root.c_str(), 0700) == 0 ? ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      const bool good = fd >= 0 && unpack_dir(dos, std::string(1, letter) + ":\\", fd, 0, total);
      if (fd >= 0) ::close(fd);
      if (!good) {
        error = "Cannot unpack the archive for DOSBox\n";
        return false;
      }
      run.mounts.push_back({letter, root, false});
    }
  }
  bool used[26] = {};
  mount_cd_images(paths, run, used);
  run.drive = char('A' + drive);
  run.dir = cwd[2] ? std::string(cwd + 2) : "\\";
  if (run.dir[0] != '\\') run.dir = "\\" + run.dir;
  // A host directory DOSBox may name otherwise than we do: a letter of its own.
  if (!current_root.empty() && !same_dir_in_dosbox(current_root, paths.host_cwd(), cwd + 2)) {
    for (const DosboxMount& m : run.mounts) used[m.letter - 'A'] = true;
    char spare = 0;
    for (char l = 'D'; l <= 'Y' && !spare; ++l)
      if (!used[l - 'A']) spare = l;
    if (!spare) {
      error = kNoFreeLetter;
      return false;
    }
    run.mounts.push_back({spare, paths.host_cwd(), false});
    run.drive = spare;
    run.dir = "\\";
  }
  // With its drive in front, so that DOSBox's shell reads it only as that file.
  std::string program = dos_name.size() >= 2 && dos_name[1] == ':' ? "" : std::string(1, run.drive) + ":";
  for (char c : dos_name) program += upper(c);
  // DOSBox starts any drive but the current one at its root: a name relative
  // to another drive's directory is named from the root.
  if (part != drive && program.size() > 2 && program[2] != '\\' && program[2] != '/') {
    dos.set_drive(part);
    const bool known = dos.get_cwd(cwd, sizeof cwd) == 0;
    dos.set_drive(drive);
    if (!known) {
      error = kBadCommand;
      return false;
    }
    const std::string dir = cwd + 2;
    program = program.substr(0, 2) + (dir.empty() || dir[0] != '\\' ? "\\" : "") + dir +
              (dir.empty() || dir.back() == '\\' ? "" : "\\") + program.substr(2);
  }
  run.program = program;
  const std::vector<DosboxMount> all = std::move(run.mounts);
  return fit_mounts(all, run, error);
}

}  // namespace host::interpreter
