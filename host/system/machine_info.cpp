/*
 * Describes the host as PC hardware: a BIOS equipment word and an extended memory size.
 * HostMachineInfo gathers the facts from sysfs, procfs, device nodes and the drive settings, then
 * hands them to functions that only compute. Nothing is cached, so each call reads the host again.
 * Sources that cannot be read count as no devices, or as -1 for memory.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/system/machine_figures.h"
#include "host/system/system.h"

namespace host::system {
namespace fs = std::filesystem;

namespace {

// Copies the stream to its end rather than asking for a size first, because procfs files report a
// size of 0. An empty file still succeeds, with empty text.
bool read_text(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Names in a directory that start with a prefix; none when it cannot be read.
int count_entries(const std::string& dir, std::string_view prefix, bool char_devices_only) {
  std::error_code ec;
  int n = 0;
  // The error_code forms keep a missing or unreadable directory from throwing; the loop then ends
  // with what was counted so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!starts_with(name, prefix)) continue;
    if (char_devices_only) {
      struct stat st {};
      // stat follows symbolic links, so a link to a character device counts too.
      if (stat(it->path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    }
    ++n;
  }
  return n;
}

// The kernel lists every possible 8250 port; a port's uart type is 0 (unknown)
// when no chip answered at its address.
int count_serial_ports(const std::string& root) {
  std::error_code ec;
  int typed = 0, real = 0;
  for (fs::directory_iterator it(root + "/sys/class/tty", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!starts_with(name, "ttyS")) continue;
    std::string type;
    // A port without a readable type is neither typed nor real, which leaves room for the fallback
    // below.
    if (!read_text(it->path().string() + "/type", type)) continue;
    ++typed;
    if (std::atoi(type.c_str()) != 0) ++real;
  }
  // One readable type is enough to trust sysfs, even when the answer is 0 ports; the driver's
  // table is consulted only when there was none.
  if (typed > 0) return real;

  std::string table;
  if (!read_text(root + "/proc/tty/driver/serial", table)) return 0;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find("uart:");
    // The 5 skips "uart:", so "uart:16550A" counts and "uart:unknown" does not.
    if (at != std::string::npos && line.compare(at + 5, 7, "unknown") != 0) ++real;
  }
  return real;
}

// Printer class devices of the parallel and the USB printer drivers; device
// nodes only where the host has no sysfs to ask.
int count_printers(const std::string& root) {
  std::error_code ec;
  const bool sysfs = fs::is_directory(root + "/sys/class", ec);
  if (sysfs)
    return count_entries(root + "/sys/class/printer", "lp", false) +
           count_entries(root + "/sys/class/usbmisc", "lp", false);
  return count_entries(root + "/dev", "lp", true) + count_entries(root + "/dev/usb", "lp", true);
}

}  // namespace

uint16_t equipment_word_of(const HostEquipment& e) {
  uint16_t w = 0x0020;  // initial video mode 80 x 25 colour (bits 4-5 = 2)
  if (e.coprocessor) w |= 0x0002;
  // Bit 0 says there are drives and bits 6-7 hold their number less one, so two drives add 0x0041.
  // With a coprocessor, one serial port and one printer the word is 0x4263.
  if (e.floppy_drives > 0) w |= uint16_t(0x0001 | (std::min(e.floppy_drives, 4) - 1) << 6);
  w |= uint16_t(std::clamp(e.serial_ports, 0, 7) << 9);
  w |= uint16_t(std::clamp(e.parallel_printers, 0, 3) << 14);
  return w;
}

HostEquipment read_host_equipment(const std::string& root, const Settings& settings) {
  HostEquipment e;
  e.serial_ports = count_serial_ports(root);
  e.parallel_printers = count_printers(root);
  // A letter counts as a drive when the settings give it a root, whatever hardware the host has.
  e.floppy_drives = int(!settings.drive_root('A').empty()) + int(!settings.drive_root('B').empty());
  return e;
}

int32_t extended_kb_of_meminfo(std::string_view meminfo) {
  std::istringstream lines{std::string(meminfo)};
  std::string line;
  while (std::getline(lines, line)) {
    if (!starts_with(line, "MemTotal:")) continue;
    char* end = nullptr;
    const long long kb = std::strtoll(line.c_str() + 9, &end, 10);
    if (end == line.c_str() + 9 || kb < 0) return -1;
    // The first megabyte is taken off: 8192 KB leaves 7168, a total below 1024 gives 0, and large
    // hosts stop at 65535.
    return int32_t(std::clamp(kb - 1024, 0LL, 65535LL));
  }
  return -1;
}

uint16_t HostMachineInfo::equipment_word() {
  return equipment_word_of(read_host_equipment("", settings_));
}

int32_t HostMachineInfo::extended_memory_kb() {
  std::string text;
  if (!read_text("/proc/meminfo", text)) return -1;
  return extended_kb_of_meminfo(text);
}

}  // namespace host::system
