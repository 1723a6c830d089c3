// DOS drives over host directories: the drives, their current directories and sizes.
#include "host/dosfs/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/temporary_files.h"
#include "host/dosfs/attribute_store.h"
#include "host/dosfs/drives_internal.h"
#include "host/dosfs/volume_open.h"

namespace host::dosfs {
namespace {

// A host file system described as the fixed disk DOS would see.
constexpr uint64_t kSectorBytes = 512;
constexpr uint64_t kMaxSectorsPerCluster = 128;
constexpr uint8_t kFixedDiskId = 0xF8;

}  // namespace

Drives::Config Drives::config_from(const Settings& settings) {
  Config c;
  c.roots['C'] = "/";
  for (char l = 'A'; l <= 'Z'; ++l)
    if (!settings.drive_root(l).empty()) c.roots[l] = settings.drive_root(l);
  // One the host cannot name (deeper than PATH_MAX, or gone) stays empty:
  // no drive names it.
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) c.cwd = buf;
  c.temp_dir = settings.temp_dir;
  c.trash = trash_config_from(settings);
  return c;
}

Drives::Drives(Config config)
    : config_(std::move(config)),
      store_(config_.attributes ? config_.attributes : &host_attribute_store()),
      cache_(program_, *store_) {
  for (auto& [letter, root] : config_.roots) open_drive(char(toupper(uint8_t(letter))), root);
  if (!config_.program_file.empty()) {
    struct stat st, dst;
    std::string p = canonical(config_.program_file);
    size_t slash = p.rfind('/');
    std::string dir = slash == 0 ? "/" : p.substr(0, slash);
    if (slash != std::string::npos && stat(p.c_str(), &st) == 0 && stat(dir.c_str(), &dst) == 0)
      program_ = ProgramFile{true, dst.st_dev, st.st_dev, dst.st_ino, st.st_ino, p.substr(slash + 1)};
  }
  // The drive whose root is the longest prefix of the working directory.
  const std::string cwd = config_.cwd.empty() ? std::string() : canonical(config_.cwd);
  size_t best = 0;
  int found = -1;
  std::vector<std::string> parts;
  for (int d = 0; d < kDriveCount && !cwd.empty(); ++d) {
    if (!drives_[d].mapped || drives_[d].volume || !below(cwd, drives_[d].root, parts)) continue;
    if (found < 0 || drives_[d].root.size() > best) {
      found = d;
      best = drives_[d].root.size();
      drives_[d].cwd = parts;
    }
  }
  started_in_cwd_ = found >= 0;
  if (found >= 0) {
    current_ = found;
  } else {
    for (int d : {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
      if (drives_[d].mapped) {
        current_ = d;
        break;
      }
  }
  for (int d = 0; d < kDriveCount; ++d)
    if (d != found) drives_[d].cwd.clear();
  if (drives_[current_].mapped && ::chdir(host_cwd().c_str()) != 0) {
    // Children then start wherever the process is; the DOS view is unaffected.
  }
}

// A directory is a drive as it is; a regular file is one when some kind of
// volume reads it. Anything else leaves the letter without a drive.
void Drives::open_drive(char l, const std::string& root) {
  if (l < 'A' || l > 'Z') return;
  struct stat st;
  std::string r = canonical(root);
  if (stat(r.c_str(), &st) != 0) return;  // no such drive
  if (S_ISREG(st.st_mode)) {
    std::string refusal;
    auto volume = open_volume(r, config_.temp_dir, &refusal);
    if (!volume && !refusal.empty()) {
      fprintf(stderr, "kob: %c: %s: %s\n", l, root.c_str(), refusal.c_str());
      return;
    }
    if (!volume) {
      fprintf(stderr, "kob: %c: %s is no archive or image this can read (it reads %s)\n", l, root.c_str(),
              volume_formats().c_str());
      return;
    }
    Drive& d = drives_[l - 'A'];
    d = Drive{};
    d.mapped = true;
    d.root = r;
    d.volume = std::move(volume);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  Drive& d = drives_[l - 'A'];
  d = Drive{};
  d.mapped = true;
  d.root = r;
}

Drives::~Drives() {
  for (Handle& h : handles_) {
    if (h.fd >= 0) ::close(h.fd);
    if (h.dir_fd < 0) continue;
    unlinkat(h.dir_fd, h.temp.c_str(), 0);  // never closed: never written whole
    common::temporary_files::release(h.guard);
    ::close(h.dir_fd);
  }
}

int Drives::change_dir(const char* path) {
  if (const int vd = volume_drive_of(path); vd >= 0) return volume_change_dir(vd, path);
  Path p;
  if (!resolve(path, p) || !p.exists || !p.named) return -1;
  std::string host = host_of(p);
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  if (p.drive == current_) {
    if (::chdir(host.c_str()) != 0) return -1;
  } else if (access(host.c_str(), X_OK) != 0) {
    return -1;
  }
  drives_[p.drive].cwd = p.parts;
  let_go_of_search_dirs();
  return 0;
}

// A search left unfinished must not keep a directory the user has left open
// (a mount would stay busy); one still going on walks its paths from here on.
void Drives::let_go_of_search_dirs() {
  for (Search& s : searches_) s.dir_fd.reset();
}

int Drives::get_drive() { return current_; }

void Drives::set_drive(int drive) {
  if (drive < 0 || drive >= kDriveCount || !drives_[drive].mapped) return;  // DOS keeps the current drive
  current_ = drive;
  let_go_of_search_dirs();
  if (::chdir(host_cwd().c_str()) != 0) {
    // A directory gone meanwhile: the DOS view stays, as DOS's would.
  }
}

int Drives::get_cwd(char* buf, int capacity) {
  if (!buf || !drives_[current_].mapped) return -1;
  std::string text = std::string(1, char('A' + current_)) + ":\\" +
                     (drives_[current_].volume ? volume_dir(current_) : dos_names_of(current_, drives_[current_].cwd));
  if (int(text.size()) + 1 > capacity) return -1;
  memcpy(buf, text.c_str(), text.size() + 1);
  return 0;
}

int Drives::fat_info(int drive, FatInfo& info) {
  int d = drive == 0 ? current_ : drive - 1;
  if (d < 0 || d >= kDriveCount || !drives_[d].mapped) return -1;
  if (drives_[d].volume) {
    uint64_t free_bytes = 0;
    drives_[d].volume->fat_info(info, free_bytes);
    return 0;
  }
  struct statvfs v;
  if (statvfs(drives_[d].root.c_str(), &v) != 0) return -1;
  uint64_t block = v.f_frsize ? v.f_frsize : v.f_bsize;
  uint64_t spc = std::clamp<uint64_t>(block / kSectorBytes, 1, kMaxSectorsPerCluster);
  uint64_t clusters = uint64_t(v.f_blocks) * block / (spc * kSectorBytes);
  info.bytes_per_sector = kSectorBytes;
  info.sectors_per_cluster = uint8_t(spc);
  info.clusters = uint16_t(std::min<uint64_t>(clusters, UINT16_MAX));
  info.fat_id = kFixedDiskId;
  return 0;
}

}  // namespace host::dosfs
