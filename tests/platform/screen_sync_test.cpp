#include "platform/screen_sync.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "host/headless/headless.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/platform.h"

namespace kob {
namespace {

// Records each poll's timeout; a poll takes the next scripted batch of events.
class RecordingInput final : public host::Input {
 public:
  void poll(int timeout_ms, std::vector<host::InputEvent>& out) override {
    timeouts.push_back(timeout_ms);
    if (batches.empty()) return;
    out.insert(out.end(), batches.front().begin(), batches.front().end());
    batches.pop_front();
  }
  std::deque<std::vector<host::InputEvent>> batches;
  std::vector<int> timeouts;
};

struct Rig {
  host::headless::Display display;
  host::headless::Clock clock;
  RecordingInput input;
  Platform pf{host::Bindings{&display, &input, &clock}};
  Rig() {
    set_text_mode(pf, 3);
    clock.now_ms = 1'000'000'250;  // a quarter into a second: 750 ms to the next
    pump_input(pf, true);          // the first frame
    input.timeouts.clear();
  }
};

// An idle wait lasts to the next whole second, also for the clock's redraw
// after one; other redraws are paced at a millisecond; a busy poll only looks.
TEST(PumpInput, WaitsAsLongAsNothingElseIsDue) {
  Rig r;
  pump_input(r.pf, true);  // nothing changed
  current_time(r.pf);      // the clock is read and redrawn after the idle second
  console_puts(r.pf, "12:00:01");
  pump_input(r.pf, true);
  pump_input(r.pf, false);  // a busy loop's look
  EXPECT_EQ(r.input.timeouts, (std::vector<int>{750, 750, 0}));

  // After a key, a redraw is paced, and so is each of a loop that redraws on
  // every pass, time read or not; once the screen stays, the wait is long again.
  r.input.timeouts.clear();
  r.input.batches.push_back({host::InputEvent::key('a', 0x1E)});
  pump_input(r.pf, true);
  for (const char* pass : {"x", "y", "z"}) {
    current_time(r.pf);
    console_puts(r.pf, pass);
    pump_input(r.pf, true);
  }
  pump_input(r.pf, true);
  EXPECT_EQ(r.input.timeouts, (std::vector<int>{750, 1, 1, 1, 750}));
}

}  // namespace
}  // namespace kob
