// A burst of host input longer than the BIOS buffer: the program reads it all,
// in order, through the same 15-key buffer.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen_sync.h"

namespace kob {
namespace {

using host::InputEvent;

// Each poll gives the next whole batch, as one read from a terminal would.
class BurstInput final : public host::Input {
 public:
  void poll(int, std::vector<InputEvent>& out) override {
    if (batches.empty()) return;
    out.insert(out.end(), batches.front().begin(), batches.front().end());
    batches.pop_front();
  }
  std::deque<std::vector<InputEvent>> batches;
};

struct Rig {
  host::headless::Display display;
  host::headless::Clock clock;
  host::headless::Audio audio;
  BurstInput input;
  Platform pf{host::Bindings{&display, &input, &clock, &audio}};
  Rig() { set_text_mode(pf, 3); }
  // Every key the program can read now, as read_key gives them.
  std::vector<int> read_all() {
    std::vector<int> keys;
    while (key_ready(pf)) keys.push_back(read_key(pf));
    return keys;
  }
};

TEST(TypeAhead, ABurstLongerThanTheBufferArrivesWhole) {
  struct Case {
    const char* what;
    std::vector<InputEvent> burst;
    std::vector<int> read;
  };
  std::vector<Case> cases;
  {
    Case downs{"40 Downs", {}, {}};
    for (int i = 0; i < 40; ++i) {
      downs.burst.push_back(InputEvent::key(0, 0x50));
      downs.read.insert(downs.read.end(), {0, 0x50});
    }
    cases.push_back(downs);
    Case paste{"a 30-character paste", {}, {}};
    for (char c : std::string("C:\\A LONG NAME\\PASTED-IN-WHOLE")) {
      paste.burst.push_back(InputEvent::key(uint8_t(c), 0));
      paste.read.push_back(c);
    }
    cases.push_back(paste);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.input.batches.push_back(c.burst);
    EXPECT_EQ(r.read_all(), c.read);
    EXPECT_TRUE(r.audio.tones.empty());
  }
}

TEST(TypeAhead, TheBufferStillHoldsFifteenAndNothingOvertakesAKey) {
  Rig r;
  std::vector<InputEvent> burst(20, InputEvent::key('x', 0x2D));
  burst.push_back(InputEvent::shift(0x08, 0));  // Alt, pressed after the keys
  r.input.batches.push_back(burst);
  pump_input(r.pf, false);
  int buffered = 0;
  for (pc::KeyCode k; r.pf.pc.keyboard.has_key(); ++buffered) k = r.pf.pc.keyboard.take();
  EXPECT_EQ(buffered, 15);
  EXPECT_EQ(shift_flags(r.pf) & 0x08, 0) << "the shift change came after keys still waiting";
  EXPECT_EQ(r.read_all().size(), 5u);
  EXPECT_EQ(shift_flags(r.pf) & 0x08, 0x08);
}

TEST(TypeAhead, PastItsBoundKeysAreLostWithOneTone) {
  Rig r;
  r.input.batches.push_back(std::vector<InputEvent>(5000, InputEvent::key('y', 0x15)));
  const std::vector<int> read = r.read_all();
  EXPECT_GE(read.size(), 4000u);
  EXPECT_LT(read.size(), 5000u);
  EXPECT_FALSE(r.audio.tones.empty());
}

}  // namespace
}  // namespace kob
