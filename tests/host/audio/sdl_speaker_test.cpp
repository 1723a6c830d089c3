// Real tones through SDL's file-writing audio driver: the samples land in a
// file that the tests read back, so no sound card is needed.
#include "host/audio/sdl_speaker.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace {

using host::audio::SdlSpeaker;
constexpr int kRate = SdlSpeaker::kSampleRate;

// One stretch of sound between silences.
struct Burst {
  size_t length = 0;    // samples
  size_t longest_half = 0;  // the longest run of one sign: half a period
  int first = 0, last = 0;  // the samples at its two ends
  double ms() const { return double(length) * 1000.0 / kRate; }
  double hz() const { return kRate / (2.0 * double(longest_half)); }
};

std::vector<Burst> bursts_of(const std::vector<int16_t>& s) {
  std::vector<Burst> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    Burst b;
    b.first = s[i];
    size_t run = 0;
    size_t j = i;
    for (; j < s.size() && s[j] != 0; ++j) {
      run = (j > i && (s[j] > 0) == (s[j - 1] > 0)) ? run + 1 : 1;
      b.longest_half = std::max(b.longest_half, run);
    }
    b.length = j - i;
    b.last = s[j - 1];
    out.push_back(b);
    i = j;
  }
  return out;
}

// Points SDL at the disk driver writing into a fresh temporary file.
class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() + "/audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  bool written() const { return std::ifstream(file_).good(); }
  std::vector<int16_t> samples() const {
    std::ifstream in(file_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  // Runs `sound` on a speaker that is closed before the file is read.
  template <class F>
  std::vector<Burst> record(F sound) {
    {
      SdlSpeaker speaker(true);
      sound(speaker);
    }
    return bursts_of(samples());
  }

  kob::test::TempDir dir_;
  std::string file_;
};

void expect_clean_square(const Burst& b, int freq, double ms) {
  EXPECT_NEAR(b.ms(), ms, 0.05) << freq << " Hz";
  EXPECT_NEAR(b.hz(), freq, freq * 0.03) << "half period " << b.longest_half << " samples";
  // It rises from silence and falls back to it, without a full step at either end.
  EXPECT_LT(std::abs(b.first), SdlSpeaker::kAmplitude / 4);
  EXPECT_LT(std::abs(b.last), SdlSpeaker::kAmplitude / 4);
}

TEST_F(DiskAudio, AToneIsASquareWaveOfItsFrequencyAndLength) {
  struct Case {
    int freq;
    double ms;
  } cases[] = {{1000, 5}, {100, 10}, {440, 20}, {19, 60}, {3000, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    std::remove(file_.c_str());
    auto bursts = record([&](SdlSpeaker& s) { s.tone(c.freq, c.ms); });
    ASSERT_EQ(bursts.size(), 1u);
    expect_clean_square(bursts[0], c.freq, c.ms);
  }
}

TEST_F(DiskAudio, LowFrequenciesAndZeroLengthsWriteSilenceAndOpenNoDevice) {
  SdlSpeaker speaker(true);
  speaker.tone(10, 5);
  speaker.tone(18, 5);
  speaker.tone(0, 5);
  speaker.tone(-1000, 5);
  speaker.tone(1000, 0);
  speaker.tone(1000, -4);
  EXPECT_EQ(speaker.open_attempts(), 0);
  EXPECT_FALSE(written());
}

TEST_F(DiskAudio, SilentTonesAmongSoundingOnesAddNothing) {
  auto bursts = record([](SdlSpeaker& s) {
    s.tone(10, 5);
    s.tone(1000, 0);
    s.tone(1000, 5);
    s.tone(18, 50);
  });
  ASSERT_EQ(bursts.size(), 1u);
  expect_clean_square(bursts[0], 1000, 5);
}

TEST_F(DiskAudio, AToneLongerThanOneChunkStreamsWithoutAGap) {
  auto bursts = record([](SdlSpeaker& s) { s.tone(500, 230); });
  ASSERT_EQ(bursts.size(), 1u);
  expect_clean_square(bursts[0], 500, 230);
}

TEST_F(DiskAudio, TonesInARowSoundTheirWholeLength) {
  // A run of short beeps is queued back to back: every one sounds its whole
  // length. (Whether the device ever runs dry depends on the scheduler of a
  // loaded machine, so the test counts the sound, not the gaps.)
  auto bursts = record([](SdlSpeaker& s) {
    for (int i = 0; i < 40; ++i) s.tone(i % 2 ? 1000 : 2000, 3);
  });
  ASSERT_GE(bursts.size(), 1u);
  double total = 0;
  for (const auto& b : bursts) total += b.ms();
  EXPECT_NEAR(total, 120, 0.1 * double(bursts.size()));
}

TEST_F(DiskAudio, OpeningTheDeviceLeavesTheSignalsToTheTerminal) {
  SdlSpeaker speaker(true);
  speaker.tone(1000, 1);
  ASSERT_TRUE(speaker.device_open());
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction sa {};
    sigaction(sig, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_DFL) << sig;
  }
}

TEST_F(DiskAudio, ADisabledSpeakerNeverOpensADevice) {
  SdlSpeaker speaker(false);
  for (int i = 0; i < 2000; ++i) speaker.tone(1000, 8);
  EXPECT_EQ(speaker.open_attempts(), 0);
  EXPECT_FALSE(written());
}

TEST(NoAudioDevice, TheSpeakerLooksOnceAndThenStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlSpeaker speaker(true);
  for (int i = 0; i < 2000; ++i) speaker.tone(1000, 8);
  EXPECT_EQ(speaker.open_attempts(), 1);
  EXPECT_FALSE(speaker.device_open());
}

// The program's beeps through the platform, which turns each run of
// speaker operations into one tone.
class SpeakerThroughPlatform : public DiskAudio {
 protected:
  std::unique_ptr<kob::Kob> program_on(SdlSpeaker& speaker) {
    host::Bindings b = m_.hw.bindings(m_.drives.get());
    b.audio = &speaker;
    return std::make_unique<kob::Kob>(b);
  }
  kob::test::TestMachine m_;
};

TEST_F(SpeakerThroughPlatform, BeepsSoundTheirFrequencyForAboutAMillisecondPerUnit) {
  struct Case {
    int freq, length;
  } cases[] = {{1000, 5}, {100, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    std::remove(file_.c_str());
    auto bursts = record([&](SdlSpeaker& s) {
      auto k = program_on(s);
      kob::beep(*k, 10, 5);
      kob::beep(*k, c.freq, 0);
      kob::beep(*k, c.freq, c.length);
    });
    ASSERT_EQ(bursts.size(), 1u);
    expect_clean_square(bursts[0], c.freq, c.length);
  }
}

TEST_F(SpeakerThroughPlatform, TheLongToneWordEndsAtOnceWithoutSound) {
  struct Case {
    const char* name;
    bool enabled;
    const char* driver;
    int attempts;
  } cases[] = {{"sound off", false, "disk", 0}, {"no device", true, "no-such-driver", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    SdlSpeaker speaker(c.enabled);
    auto k = program_on(speaker);
    const char* argv[] = {"C:\\KOB.EXE", "HELLO"};
    EXPECT_EQ(kob::kob_main(*k, 2, argv), 0);
    EXPECT_EQ(speaker.open_attempts(), c.attempts);
    EXPECT_FALSE(speaker.device_open());
  }
  EXPECT_FALSE(written());
}

TEST_F(SpeakerThroughPlatform, WithoutADeviceTheProgramRunsAsBefore) {
  using kob::test::Step;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlSpeaker speaker(true);
  auto k = program_on(speaker);
  // Ctrl switches to the CTRL set with a tone; Tab's tone and screen change follow.
  m_.script({Step::idle(), Step::shift(host::kCtrl, 0), Step::shift(0, host::kCtrl), kob::test::keys::tab(),
             Step::idle(), kob::test::keys::esc()});
  const char* argv[] = {"C:\\KOB.EXE"};
  EXPECT_EQ(kob::kob_main(*k, 1, argv), 0);
  EXPECT_TRUE(m_.hw.input.finished());
  EXPECT_EQ(k->loop.ctrl_set, 1);
  EXPECT_EQ(k->app.line_mode, 0);
  EXPECT_EQ(speaker.open_attempts(), 1);
}

}  // namespace
