// Not built yet: the bytes go nowhere until the printer binding lands.
#include "host/printer/spooler.h"

#include <cstdlib>

namespace host::printer {

std::string Spooler::setting_from_environment() {
  const char* s = getenv("KOB_PRINTER");
  return s ? s : "";
}
Spooler::Spooler(std::string setting) : setting_(std::move(setting)) {}
Spooler::~Spooler() = default;
void Spooler::initialize() {}
void Spooler::print(uint8_t) {}
void Spooler::end_job() {}

}  // namespace host::printer
