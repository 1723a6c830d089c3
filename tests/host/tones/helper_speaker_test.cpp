// The speaker kob plays through its helper: real tones through the built
// kob-tones, written by SDL's file-writing audio driver, and the helpers that
// are missing, fail or outstay their input.
#include "host/tones/helper_speaker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "support/machine.h"

namespace {

using host::tones::HelperSpeaker;
constexpr int kRate = 48000;  // what kob-tones asks SDL for: mono, signed 16 bits

class HelperTones : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_ = dir_.path() + "/audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio_.c_str(), 1);
  }
  bool audio_written() const { return std::ifstream(audio_).good(); }
  std::vector<int16_t> samples() const {
    std::ifstream in(audio_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  // A shell script as a helper; each start adds a line to the file "starts".
  std::string script(const std::string& name, const std::string& body) {
    std::string path = dir_.write(name, "#!/bin/sh\necho started >>'" + dir_.path() + "/starts'\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }
  int starts() const {
    std::string log = dir_.read("starts");
    return int(std::count(log.begin(), log.end(), '\n'));
  }

  kob::test::TempDir dir_;
  std::string audio_;
};

// The sound of one frequency in the samples: the runs of one sign that are
// its half period long, as milliseconds, and where the first one starts.
struct Sound {
  double ms = 0;
  size_t first = SIZE_MAX;
};

// The working directory of this process's one child, the helper.
std::string helper_directory() {
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  int pid = 0;
  if (!(children >> pid)) return "<no helper>";
  char dir[4096];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/cwd").c_str(), dir, sizeof dir - 1);
  return n > 0 ? std::string(dir, size_t(n)) : "<unreadable>";
}

Sound sound_of(const std::vector<int16_t>& s, int freq_hz) {
  const size_t half = size_t(kRate / (2 * freq_hz));
  Sound out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && s[j] != 0 && (s[j] > 0) == (s[i] > 0)) ++j;
    if (j == i) {
      ++i;
      continue;
    }
    if (j - i + 1 >= half && j - i <= half + 1) {
      out.ms += (j - i) * 1000.0 / kRate;
      out.first = std::min(out.first, i);
    }
    i = j;
  }
  return out;
}

TEST_F(HelperTones, TonesInARowSoundThroughTheHelperAndAreWholeOnceTheSpeakerIsGone) {
  // Half periods of whole samples, so that each tone's runs add up exactly.
  {
    HelperSpeaker speaker(true, KOB_TONES);
    speaker.tone(1000, 20);
    EXPECT_TRUE(speaker.running());
    // It lives as long as kob, so it holds no directory kob may leave.
    EXPECT_EQ(helper_directory(), "/");
    speaker.tone(250, 40);
    EXPECT_TRUE(speaker.running());
  }
  const std::vector<int16_t> s = samples();
  const Sound high = sound_of(s, 1000), low = sound_of(s, 250);
  EXPECT_NEAR(high.ms, 20, 0.5);
  EXPECT_NEAR(low.ms, 40, 0.5);
  EXPECT_LT(high.first, low.first);
  const size_t sounding = size_t(std::count_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }));
  EXPECT_NEAR(sounding * 1000.0 / kRate, 60, 0.5) << "sound besides the two tones";
}

TEST_F(HelperTones, WithoutAWorkingHelperTonesAreSilentAndItIsNotStartedAgain) {
  struct Case {
    const char* name;
    bool enabled;
    std::string helper;
    int starts;  // before and after a working helper is put at its path
  } cases[] = {
      {"not there", true, dir_.path() + "/absent", 0},
      {"not found beside kob", true, "", 0},
      {"not executable", true, dir_.write("plain", "#!/bin/sh\n"), 0},
      {"ends at once", true, script("ends", "exit 0\n"), 1},
      {"sound off", false, script("off", "exec '" KOB_TONES "'\n"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_.path() + "/starts").c_str());
    HelperSpeaker speaker(c.enabled, c.helper);
    // Instant, or this would take 16 seconds.
    for (int i = 0; i < 2000; ++i) speaker.tone(1000, 8);
    EXPECT_FALSE(speaker.running());
    if (!c.helper.empty() && c.enabled) {
      script(c.helper.substr(dir_.path().size() + 1), "exec '" KOB_TONES "'\n");
      speaker.tone(1000, 8);
      EXPECT_FALSE(speaker.running());
    }
    EXPECT_EQ(starts(), c.starts);
  }
  EXPECT_FALSE(audio_written());
}

TEST_F(HelperTones, AHelperThatOutstaysItsInputIsEndedWithinASecond) {
  // It answers the one tone, then ignores the end of its input.
  script("stays", "echo $$ >'" + dir_.path() + "/pid'\nhead -c 8 >/dev/null\nprintf '\\001'\nexec sleep 60\n");
  {
    HelperSpeaker speaker(true, dir_.path() + "/stays");
    speaker.tone(1000, 8);
    ASSERT_TRUE(speaker.running());
  }
  const pid_t pid = std::atoi(dir_.read("pid").c_str());
  ASSERT_GT(pid, 0);
  // Reaped as well as ended: no zombie is left behind.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// A helper that takes the tone and stops (as under SIGSTOP, or an audio back
// end that blocks) holds kob no longer than the tone plus a margin; it is
// ended, and the rest of the run is silent and instant.
TEST_F(HelperTones, AHelperThatStopsAnsweringHoldsNoKeyForLong) {
  script("stops", "echo $$ >'" + dir_.path() + "/pid'\nhead -c 8 >/dev/null\nkill -STOP $$\n");
  HelperSpeaker speaker(true, dir_.path() + "/stops");
  const auto start = std::chrono::steady_clock::now();
  auto played = std::async(std::launch::async, [&] { speaker.tone(1000, 200); });
  const bool returned = played.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  const pid_t pid = std::atoi(dir_.read("pid").c_str());
  if (!returned && pid > 0) kill(pid, SIGKILL);  // lets the test end
  played.wait();
  ASSERT_TRUE(returned) << "the tone waited for a stopped helper";
  // A correctness bound, generous: 200 ms of tone, a second of margin.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(speaker.running());
  EXPECT_EQ(kill(pid, 0), -1) << "the stopped helper was left";
  const auto later = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) speaker.tone(1000, 50);
  EXPECT_LT(std::chrono::steady_clock::now() - later, std::chrono::milliseconds(500));
  EXPECT_EQ(starts(), 1);
}

}  // namespace
