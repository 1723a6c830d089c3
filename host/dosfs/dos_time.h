#pragma once
#include <cstdint>
#include <ctime>

namespace host::dosfs {

// Packed DOS time and date of a host time, local time, 2-second steps, held
// to the range DOS can show (1980-01-01 00:00:00 to 2107-12-31 23:59:58).
void pack_dos_time(time_t t, uint16_t& time, uint16_t& date);
// The host time of packed words; fields outside the calendar are carried over
// as mktime does. False when no host time results.
bool unpack_dos_time(uint16_t time, uint16_t date, time_t& out);

}  // namespace host::dosfs
