// Not built yet: fixed figures until the machine figures land.
#include "host/system/system.h"

namespace host::system {

uint16_t HostMachineInfo::equipment_word() { return 0x0020; }
int32_t HostMachineInfo::extended_memory_kb() { return -1; }

}  // namespace host::system
