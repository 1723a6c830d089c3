/*
 * Converts between host times and DOS words by shifting local calendar fields into 16 bits and
 * back, leaving time zones to the C library.
 */
#include "host/dosfs/dos_time.h"

#include <cerrno>

namespace host::dosfs {

void pack_dos_time(time_t t, uint16_t& time, uint16_t& date) {
  struct tm tm {};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    time = 0;
    // Month and day count from 1, so a zero word would be no date.
    date = uint16_t(1 << 5 | 1);
    return;
  }
  if (tm.tm_year > 207) {
    time = uint16_t(23 << 11 | 59 << 5 | 29);
    date = uint16_t(127 << 9 | 12 << 5 | 31);
    return;
  }
  time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 22629.
  date = uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

bool unpack_dos_time(uint16_t time, uint16_t date, time_t& out) {
  struct tm tm {};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  // Lets mktime work out daylight saving; 0 would put summer times an hour off.
  tm.tm_isdst = -1;
  errno = 0;
  time_t t = mktime(&tm);
  if (t == time_t(-1) && errno) return false;
  out = t;
  return true;
}

}  // namespace host::dosfs
