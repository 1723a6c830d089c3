#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"
#include "host/api/settings.h"
#include "host/common/unique_fd.h"
#include "host/dosfs/listing.h"
#include "host/dosfs/volume.h"
#include "host/dosfs/trash.h"

namespace host::dosfs {

class AttributeStore;

// DOS drives over host directories, and over volumes (an archive, an image)
// whose entries come from a file.
class Drives final : public DosFs, public HostPaths {
 public:
  struct Config {
    std::map<char, std::string> roots;  // drive letter (upper case) -> host directory, or a volume's file
    std::string cwd;                    // host working directory at start
    std::string program_file;           // host path of the running executable, if known
    AttributeStore* attributes = nullptr;  // where H/S/A bits live; null: the host's
    std::string temp_dir;               // where a volume unpacks what it must (empty: /tmp)
    TrashConfig trash;                     // on: DELETE moves files into the Trash
  };
  // C: is "/" unless the settings name another root for it, as they may for
  // any letter; the working directory is the process's.
  static Config config_from(const Settings& settings);

  explicit Drives(Config config);
  ~Drives() override;

  // The DOS path (drive, backslashes, short names) of a host path, empty if on no drive.
  std::string dos_path_of(const std::string& host_path);
  // Whether a drive named the working directory it was given; if not, the
  // first drive's root is current.
  bool started_in_cwd() const { return started_in_cwd_; }
  // Directories read from the host so far (start-up reads only what it needs).
  size_t listings_read() const { return cache_.reads(); }

  int find_first(const char* pattern, uint16_t mask, FindRecord& rec) override;
  int find_next(FindRecord& rec) override;
  int get_attributes(const char* path) override;
  int file_id(const char* path, FileId& id) override;
  int set_attributes(const char* path, uint16_t attr) override;
  int rename_file(const char* from, const char* to) override;
  int delete_file(const char* path) override;
  int make_dir(const char* path) override;
  int remove_dir(const char* path) override;
  int change_dir(const char* path) override;
  int get_drive() override;
  void set_drive(int drive) override;
  int get_cwd(char* buf, int capacity) override;
  int open(const char* path, StreamMode mode) override;
  int close(int handle) override;
  int read_byte(int handle) override;
  int write(int handle, const char* data, int length) override;
  int64_t get_pos(int handle) override;
  int set_pos(int handle, int64_t pos) override;
  int get_file_time(int handle, uint16_t& time, uint16_t& date) override;
  int set_file_time(int handle, uint16_t time, uint16_t date) override;
  int fat_info(int drive, FatInfo& info) override;
  int read_block(int handle, char* buf, int capacity) override;
  std::string host_path(const char* dos_path) override;
  std::string host_cwd() override;
  std::string shown_path(const char* dos_path) override;
  std::string stored_name(const char* dos_path) override;
  DriveKind drive_kind(int drive, std::string& host_file) override;
  void lend_images(bool lend) override;
  TargetResult write_target(const char* dos_path, const std::string& new_name, WriteTarget& out) override;
  void written(const WriteTarget& target) override;
  int open_to_read(const char* dos_path) override;
  int open_source(const char* dos_path, std::string& host, int& attributes) override;

 private:
  struct Drive {
    bool mapped = false;
    std::string root;                // canonical host directory; a volume's host file
    std::vector<std::string> cwd;    // host names below the root; a volume's DOS names
    std::unique_ptr<Volume> volume;  // set: the entries come from it, not from a host directory
    // A host drive's root, held open (once asked for) to open what lies below
    // it, and which directory that is.
    mutable common::UniqueFd root_fd;
    mutable dev_t root_dev = 0;
    mutable ino_t root_ino = 0;
  };
  // A DOS path resolved on a volume drive.
  struct VolumeTarget {
    int drive = -1;
    VolumePath parts;
    bool exists = true;  // false: the last part is a name not there yet
    bool named = false;  // the path names something beyond the current directory
    std::string typed;   // the last component as given
    VolumeEntry entry;   // what it names, when it exists
  };
  // A DOS path resolved to host names below its drive's root.
  struct Path {
    int drive = -1;
    std::vector<std::string> parts;
    bool exists = true;   // false: the last part is a name not (yet) on the host
    bool named = false;   // the path names something beyond the drive's current directory
    std::string typed;    // the last component as given
    bool outside = false; // it leads out of the drive's root
    bool plain = true;    // each part was found to be no link
    int8_t parent_fat = -1;  // whether the last part's directory is on FAT, when its listing told
    struct stat parent {};   // that directory's status then
  };
  // A search holds its listing weakly: one abandoned or replaced keeps no
  // memory, and one whose listing went is picked up after its last name.
  struct Search {
    std::weak_ptr<const Listing> listing;
    // The directory, held open so that each entry is looked up in it by name
    // alone rather than by its whole path; closed with the search, or when
    // the current directory moves.
    common::UniqueFd dir_fd;
    ShortName last;  // the short name last given
    std::string dir;
    int drive = -1;
    int special = 2;  // 0: "." next, 1: ".." next, 2: the entries
    size_t pos = 0;
    uint32_t version = 0;  // of the listing pos is in
    char pattern[11] = {};
    uint16_t mask = 0;
    bool active = false;
    bool dots_only = false;  // a directory that cannot be read, or is gone
    std::vector<FindRecord> on_volume;  // a volume's search: what it found, given from pos
  };
  struct Handle {
    int fd = -1;
    bool text = false;
    int64_t base = 0;       // file offset of buf[0]
    uint32_t len = 0, at = 0;
    std::unique_ptr<char[]> buf;
    // A text stream writes a temporary file in dir_fd that becomes name on close.
    int dir_fd = -1;
    std::string temp, name;
    bool replaces = false;
    bool failed = false;  // a write fell short: the close keeps nothing
    int guard = -1;       // the temporary's slot among the files a signal removes
    // On a volume: the member read, or the file written, with its DOS time.
    std::unique_ptr<VolumeReader> reader;
    std::unique_ptr<VolumeWriter> writer;
    uint16_t time = 0, date = 0;
    // A file of a writable volume opened to read and write: only its time changes.
    int retime_drive = -1;
    VolumePath retime;
    bool in_use() const { return fd >= 0 || reader || writer; }
  };

  bool resolve(const char* dos, Path& out);
  // The drive a DOS path is on when that drive is a volume, else -1.
  int volume_drive_of(const char* dos) const;
  int open_within_drive(const Path& p) const;
  int open_resolved(const Path& p, struct stat& st);
  bool resolve_on_volume(const char* dos, VolumeTarget& out);
  bool volume_entry(const char* dos, VolumeTarget& out);
  int volume_find_first(int drive, const std::string& dir, std::string_view last, uint16_t mask, FindRecord& rec);
  int volume_open(int drive, const char* path, StreamMode mode);
  int volume_rename(int drive, const char* from, const char* to);
  int volume_write(int drive, const char* path, VolumeError (Volume::*op)(const VolumePath&));
  static std::string stored_name_in(Volume& v, const VolumePath& dir, const std::string& part);
  int volume_make_dir(int drive, const char* path);
  int volume_set_attributes(int drive, const char* path, uint16_t attr);
  int volume_change_dir(int drive, const char* path);
  std::string volume_dir(int drive) const;
  void open_drive(char letter, const std::string& root);
  bool resolve_entry(const char* dos, Path& out);
  std::string host_of(int drive, const std::vector<std::string>& parts, size_t count = SIZE_MAX) const;
  std::string host_of(const Path& p) const { return host_of(p.drive, p.parts); }
  std::string parent_of(const Path& p) const { return host_of(p.drive, p.parts, p.parts.size() - 1); }
  std::string dos_names_of(int drive, const std::vector<std::string>& parts);
  // dir_fd, when open, is dir's descriptor to look name up in.
  int attributes_of(const std::string& dir, const std::string& name, bool fat, struct stat* st = nullptr,
                    int dir_fd = -1);
  // The same for the file open as fd, whose status is st, named name in its
  // directory and host_path on the host.
  int attributes_of_open(int fd, const struct stat& st, const std::string& host_path, const std::string& name,
                         bool fat);
  bool new_host_name(const Path& p, std::string& host_name);
  bool holds_a_drives_place(const std::string& dir) const;
  bool within_drive(int drive, const std::string& host_path) const;
  bool link_leaves_drive(int drive, const std::string& host_path) const;
  int next_match(Search& s, FindRecord& rec);
  void let_go_of_search_dirs();
  Handle* handle(int h);
  bool begin_replacement(Handle& h, int drive, const std::string& dir, const std::string& name,
                         const struct stat* old);
  int open_dir_within_drive(int drive, const std::string& dir) const;
  int root_descriptor(int drive) const;
  bool below_root(int drive, const std::string& host_path, int& root_fd, std::string& rel) const;
  bool fd_within_drive(int drive, int fd) const;
  bool flush_read_buffer(Handle& h);

  Config config_;
  AttributeStore* store_;
  ProgramFile program_;
  ListingCache cache_;
  static constexpr int kDriveCount = 26;  // A: to Z:
  std::array<Drive, kDriveCount> drives_{};
  int current_ = 2;
  bool started_in_cwd_ = false;
  std::array<Search, 16> searches_{};
  int next_search_ = 0;
  std::vector<Handle> handles_;
};

}  // namespace host::dosfs
