/*
 * Reads the host's wall clock as Unix milliseconds, and breaks a time in Unix seconds into
 * calendar fields of the host's time zone.
 */
#include <ctime>

#include "host/system/system.h"

namespace host::system {

int64_t SystemClock::unix_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

CalendarTime SystemClock::local(int64_t t) {
  time_t tt = time_t(t);
  struct tm tm {};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace host::system
