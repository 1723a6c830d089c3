#pragma once
#include <functional>
#include <mutex>
#include <thread>

#include "host/common/unique_fd.h"

namespace host::window {

// Keeps the window answering while the program is busy elsewhere (a COPY
// blocked on a slow source, say): once no call has come into the window for
// a while, a thread of its own looks at the window's events, at intervals,
// until the next call. An idle program waits inside the window, so the
// thread sleeps then and costs no wake-up. Every call into the window holds
// the lock of a Busy::Call, so the thread and the program never touch SDL at
// once.
class BusyWatch {
 public:
  BusyWatch() = default;
  ~BusyWatch();
  BusyWatch(const BusyWatch&) = delete;
  BusyWatch& operator=(const BusyWatch&) = delete;

  // Calls look() with the lock held while the program is away. False when
  // no alarm can be had: the window then answers only when called.
  bool start(std::function<void()> look);
  void stop();

  // Held by every call into the window.
  class Call {
   public:
    explicit Call(BusyWatch& w);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    BusyWatch& w_;
    std::unique_lock<std::mutex> lock_;
  };

 private:
  void run();

  std::mutex mutex_;
  std::function<void()> look_;
  common::UniqueFd alarm_, stop_read_, stop_write_;
  std::thread thread_;
  int depth_ = 0;
};

}  // namespace host::window
