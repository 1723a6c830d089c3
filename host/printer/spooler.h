#pragma once
#include <string>

#include "host/api/printer.h"

namespace host::printer {

// LPT1 on the host: a file or device, a "|command" pipe, or the system's lp.
class Spooler final : public Printer {
 public:
  // KOB_PRINTER, or empty for the default.
  static std::string setting_from_environment();
  explicit Spooler(std::string setting);
  ~Spooler() override;
  void initialize() override;
  void print(uint8_t byte) override;
  void end_job() override;

 private:
  std::string setting_;
};

}  // namespace host::printer
