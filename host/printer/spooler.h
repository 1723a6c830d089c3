#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/api/printer.h"

namespace host::printer {

// LPT1 on the host: a file or device, a "|command" pipe, or the system's lp.
// A job reaches the host only once it has a byte; nothing ever waits long
// for a printer that does not take them.
class Spooler final : public Printer {
 public:
  // setting: the user's printer setting (a file, "|command"), empty for the default.
  explicit Spooler(std::string setting);
  ~Spooler() override;
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

  void initialize() override;
  void print(uint8_t byte) override;
  void end_job() override;
  bool ready() override;

 private:
  void start_job();
  bool spawn(const char* path, const char* const* argv);
  void flush();
  void lose_job();
  void close_job();
  void reap_children(int wait_ms);

  std::string setting_;
  bool in_job_ = false;    // between initialize (or a first byte) and end_job
  bool started_ = false;   // the job's file or process is there, or it was lost
  int fd_ = -1;
  pid_t child_ = -1;
  std::vector<pid_t> finishing_;  // children given their whole job, not yet reaped
  std::string buffer_;
};

}  // namespace host::printer
