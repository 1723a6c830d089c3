/*
 * Sets the calling thread's signal mask for a scope, and lets a handler hand its signal on to the
 * default action.
 */
#include "host/common/signals_held.h"

#include <pthread.h>

namespace host::common {
namespace {

sigset_t every_signal() noexcept {
  sigset_t all;
  sigfillset(&all);
  return all;
}

}  // namespace

SignalsHeld::SignalsHeld() noexcept : SignalsHeld(every_signal()) {}

SignalsHeld::SignalsHeld(const sigset_t& signals) noexcept { pthread_sigmask(SIG_BLOCK, &signals, &old_); }

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

void take_default_action(int sig) noexcept {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  // Normally sig is blocked while its handler runs; without this, the raise would stay pending
  // until that handler returned.
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(sig);
}

}  // namespace host::common
