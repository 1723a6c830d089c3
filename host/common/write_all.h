#pragma once
#include <cstddef>

namespace host::common {

// Writes all of data to fd, through interrupted and partial writes (and, on a
// non-blocking descriptor, by waiting until it takes more). Returns the bytes
// written: less than size only on failure, with errno telling why (ENOSPC when
// the file took no more).
size_t write_all(int fd, const char* data, size_t size) noexcept;

}  // namespace host::common
