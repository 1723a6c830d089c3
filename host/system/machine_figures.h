#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/api/settings.h"

namespace host::system {

// What the host has of the hardware the equipment list describes.
struct HostEquipment {
  bool coprocessor = true;  // every host we run on computes in floating-point hardware
  int serial_ports = 0;
  int parallel_printers = 0;
  int floppy_drives = 0;  // the mapped floppy letters A: and B:
};

// The equipment list word, in the BIOS layout; counts beyond their bits are capped.
uint16_t equipment_word_of(const HostEquipment& e);

// Reads the host's serial ports and printers, and the floppy letters the
// settings map. `root` is prefixed to every system path (empty for the real host).
HostEquipment read_host_equipment(const std::string& root, const Settings& settings);

// KB above the first megabyte from the text of /proc/meminfo, at most 65,535;
// -1 when the text has no memory total.
int32_t extended_kb_of_meminfo(std::string_view meminfo);

}  // namespace host::system
