#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "host/common/write_all.h"

namespace host::common {
namespace {

// More than a pipe holds, through a non-blocking end: the writer must wait for
// the reader instead of giving up when the pipe is full.
TEST(WriteAll, WaitsOnAFullNonBlockingPipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
  const std::string data(1 << 20, 'x');
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
  });
  EXPECT_EQ(write_all(p[1], data.data(), data.size()), data.size());
  close(p[1]);
  reader.join();
  close(p[0]);
  EXPECT_EQ(got, data);
}

TEST(WriteAll, AFullDeviceReportsNoSpace) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  errno = 0;
  EXPECT_LT(write_all(fd, "abc", 3), 3u);
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
}

TEST(WriteAll, ABadDescriptorFailsAtOnce) {
  errno = 0;
  EXPECT_EQ(write_all(-1, "abc", 3), 0u);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace host::common
