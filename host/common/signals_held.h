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

}  // namespace host::common
