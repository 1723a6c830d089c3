#pragma once
#include "host/api/clock.h"
#include "host/api/environment.h"
#include "host/api/settings.h"

namespace host::system {

class SystemClock final : public Clock {
 public:
  int64_t unix_ms() override;
  CalendarTime local(int64_t unix_seconds) override;
};

// The process environment: KOB_RESIDENT carries the residency marker to children.
class ProcessEnvironment final : public Environment {
 public:
  uint16_t resident_marker() override;
  void set_resident_marker(uint16_t value) override;
  void write_stdout(std::string_view text) override;
  std::string own_executable() override;
};

// The machine's equipment and memory, from what the host has.
class HostMachineInfo final : public MachineInfo {
 public:
  explicit HostMachineInfo(const Settings& settings) : settings_(settings) {}
  uint16_t equipment_word() override;
  int32_t extended_memory_kb() override;

 private:
  Settings settings_;  // the floppy letters it maps
};

}  // namespace host::system
