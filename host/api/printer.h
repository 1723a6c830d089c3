#pragma once
#include <cstdint>

namespace host {

// LPT1. A job begins at initialize and ends at the next initialize or at end_job.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual void initialize() = 0;
  virtual void print(uint8_t byte) = 0;
  virtual void end_job() = 0;
  // False when a job would reach no printer: none is set up, or the one set
  // up cannot be reached now.
  virtual bool ready() = 0;
};

}  // namespace host
