#pragma once
#include <map>
#include <string>

#include "host/api/dosfs.h"

namespace host::dosfs {

// DOS drives over host directories.
class Drives final : public DosFs {
 public:
  struct Config {
    std::map<char, std::string> roots;  // drive letter (upper case) -> host directory
    std::string cwd;                    // host working directory at start
  };
  // C: is "/", KOB_DRIVE_<LETTER> names others; the working directory is the process's.
  static Config config_from_environment();

  explicit Drives(Config config);
  ~Drives() override;

  // The DOS path (drive, backslashes, short names) of a host path, empty if on no drive.
  std::string dos_path_of(const std::string& host_path);

  int find_first(const char* pattern, uint16_t mask, FindRecord& rec) override;
  int find_next(FindRecord& rec) override;
  int get_attributes(const char* path) override;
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
  std::string host_path(const char* dos_path) override;
  std::string host_cwd() override;

 private:
  Config config_;
};

}  // namespace host::dosfs
