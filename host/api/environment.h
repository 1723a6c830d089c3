#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// What the process shares with its parent and its children.
class Environment {
 public:
  virtual ~Environment() = default;
  // The residency marker that programs started from this one inherit.
  virtual uint16_t resident_marker() = 0;
  virtual void set_resident_marker(uint16_t value) = 0;
  // Text for the caller's own standard output, before the program owns the screen.
  virtual void write_stdout(std::string_view utf8) = 0;
  // The host path of the running executable, from the host's own record.
  virtual std::string own_executable() = 0;
};

// Figures of the machine the program runs on.
class MachineInfo {
 public:
  virtual ~MachineInfo() = default;
  virtual uint16_t equipment_word() = 0;
  virtual uint16_t memory_kb() { return 640; }
  // KB above 1 MB, or -1 when there is no such service.
  virtual int32_t extended_memory_kb() = 0;
};

}  // namespace host
