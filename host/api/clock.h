#pragma once
#include <cstdint>

namespace host {

struct CalendarTime {
  int year = 1980;  // full year
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970 (wall clock).
  virtual int64_t unix_ms() = 0;
  virtual CalendarTime local(int64_t unix_seconds) = 0;
};

}  // namespace host
