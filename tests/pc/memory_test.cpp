#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/memory.h"

namespace {

// How many whole pages of the range are resident, as the host reports it.
size_t resident_pages(const uint8_t* from, size_t len) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t start = (uintptr_t(from) + page - 1) & ~(page - 1);
  size_t pages = (uintptr_t(from) + len - start) / page;
  std::vector<unsigned char> v(pages);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): mincore takes the page-aligned address
  if (mincore(reinterpret_cast<void*>(start), pages * page, v.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char c : v) n += c & 1;
  return n;
}

// The program builds one machine from fresh pages. In a process that already
// freed machines the allocator recycles (and so clears) heap memory, so the
// check runs in a process of its own.
TEST(Memory, StartsZeroedAndPagesNeverWrittenAreNotResident) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pc::Memory m;
        m.set_byte(0x80000, 0x5A);
        bool values = m.byte(0x80000) == 0x5A && m.word(0x80001) == 0 && m.byte(0xFFFFF) == 0;
        // The written page, and one the allocator may keep its header in.
        size_t n = resident_pages(m.data(0x1000), 0xFE000);
        fprintf(stderr, "resident pages: %zu\n", n);
        exit(values && n <= 2 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
