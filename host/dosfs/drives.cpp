// Not built yet: every service fails until the drive layer lands.
#include "host/dosfs/drives.h"

namespace host::dosfs {

Drives::Config Drives::config_from_environment() { return {{{'C', "/"}}, "/"}; }
Drives::Drives(Config config) : config_(std::move(config)) {}
Drives::~Drives() = default;
std::string Drives::dos_path_of(const std::string&) { return "C:\\KOB.EXE"; }
int Drives::find_first(const char*, uint16_t, FindRecord&) { return -1; }
int Drives::find_next(FindRecord&) { return -1; }
int Drives::get_attributes(const char*) { return -1; }
int Drives::set_attributes(const char*, uint16_t) { return -1; }
int Drives::rename_file(const char*, const char*) { return -1; }
int Drives::delete_file(const char*) { return -1; }
int Drives::make_dir(const char*) { return -1; }
int Drives::remove_dir(const char*) { return -1; }
int Drives::change_dir(const char*) { return -1; }
int Drives::get_drive() { return 2; }
void Drives::set_drive(int) {}
int Drives::get_cwd(char*, int) { return -1; }
int Drives::open(const char*, StreamMode) { return -1; }
int Drives::close(int) { return -1; }
int Drives::read_byte(int) { return -1; }
int Drives::write(int, const char*, int) { return -1; }
int64_t Drives::get_pos(int) { return -1; }
int Drives::set_pos(int, int64_t) { return -1; }
int Drives::get_file_time(int, uint16_t&, uint16_t&) { return -1; }
int Drives::set_file_time(int, uint16_t, uint16_t) { return -1; }
int Drives::fat_info(int, FatInfo&) { return -1; }
std::string Drives::host_path(const char*) { return {}; }
std::string Drives::host_cwd() { return config_.cwd; }

}  // namespace host::dosfs
