#pragma once
#include <signal.h>

namespace host::common {

// Holds signals back for this thread while it lives; one that comes meanwhile
// is taken when it ends, once the mask before it is back.
class SignalsHeld {
 public:
  // Every signal that can be held.
  SignalsHeld() noexcept;
  explicit SignalsHeld(const sigset_t& signals) noexcept;
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// What sig does when nothing handles it (ends or stops the process), done
// now, from the handler that took it: the default action, unblocked, raised
// again. Returns only where that action lets the process go on (a stop,
// then a continue). Async-signal-safe.
void take_default_action(int sig) noexcept;

}  // namespace host::common
