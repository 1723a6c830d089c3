// The one owner of a descriptor, and signals held back for a while.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "host/common/signals_held.h"
#include "host/common/unique_fd.h"

namespace host::common {
namespace {

bool open_fd(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesWhatItHoldsOnceAndNothingItGaveAway) {
  const int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC), b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    UniqueFd first(a);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), a);
    second = UniqueFd(b);  // the one it held goes
    EXPECT_FALSE(open_fd(a));
    EXPECT_TRUE(open_fd(b));
    EXPECT_EQ(second.release(), b);
  }
  EXPECT_TRUE(open_fd(b)) << "released: the caller's to close";
  ::close(b);
}

volatile sig_atomic_t g_taken = 0;

TEST(SignalsHeld, ASignalMeanwhileIsTakenWhenTheHoldEnds) {
  struct sigaction sa {}, old {};
  sa.sa_handler = [](int) { g_taken = g_taken + 1; };
  sigaction(SIGUSR1, &sa, &old);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  {
    const SignalsHeld held(usr1);
    raise(SIGUSR1);
    EXPECT_EQ(g_taken, 0);
    {
      const SignalsHeld all;  // nested: the outer hold stays when it ends
    }
    EXPECT_EQ(g_taken, 0);
  }
  EXPECT_EQ(g_taken, 1);
  sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
}  // namespace host::common
