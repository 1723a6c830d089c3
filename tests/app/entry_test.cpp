#include "app/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/forwarding_dos.h"
#include "support/machine.h"

namespace kob {
namespace {

using test::ForwardingDos;
using test::TempDir;
using test::TestMachine;
namespace keys = test::keys;

// The drives of the test machine, with the renames the program asks for written down.
class RecordingDos final : public ForwardingDos {
 public:
  explicit RecordingDos(host::DosFs& d) : ForwardingDos(d) {}
  std::vector<std::pair<std::string, std::string>> renames;

  int rename_file(const char* from, const char* to) override {
    renames.emplace_back(from, to);
    return d_.rename_file(from, to);
  }
};

// What the running program shows at its first wait for input, once start-up is over.
struct RunState {
  bool reached = false;
  u16 marker = 0;
  u16 env_marker = 0;
  u16 shift_word = 0;
  int drive = -1;
  std::string memo_dir;
  bool cursor_hidden = false;
  std::string title;
};

// The script's input, looked at before the first poll.
class ProbeInput final : public host::Input {
 public:
  ProbeInput(host::headless::Input& inner, std::function<void()> first) : inner_(inner), first_(std::move(first)) {}
  void poll(int timeout_ms, std::vector<host::InputEvent>& out) override {
    if (first_) {
      auto f = std::move(first_);
      first_ = nullptr;
      f();
    }
    inner_.poll(timeout_ms, out);
  }
  bool has_mouse() const override { return inner_.has_mouse(); }

 private:
  host::headless::Input& inner_;
  std::function<void()> first_;
};

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drives A: and B: exist as well, so that the drive words have somewhere to go.
    host::dosfs::Drives::Config config;
    config.roots['A'] = drive_a.path();
    config.roots['B'] = drive_b.path();
    config.roots['C'] = m.disk.path();
    config.cwd = m.disk.path();
    m.drives = std::make_unique<host::dosfs::Drives>(config);
    dos = std::make_unique<RecordingDos>(*m.drives);
    probe = std::make_unique<ProbeInput>(m.hw.input, [this] { look(); });
    host::Bindings b = m.hw.bindings(dos.get(), m.drives.get());
    b.input = probe.get();
    m.kob = std::make_unique<Kob>(b);
  }
  Kob& k() { return m.k(); }

  void look() {
    seen.reached = true;
    seen.marker = peek(k(), 0x45, 0x45);
    seen.env_marker = m.hw.environment.marker;
    seen.shift_word = peek(k(), 0x40, 0x17);
    seen.drive = get_drive(k());
    seen.memo_dir = k().app.memo_dir;
    seen.cursor_hidden = k().pc.video.cursor_hidden();
    seen.title = m.hw.display.title;
    // A drive change during the run: the end of the run must undo it.
    set_drive(k(), seen.drive == 0 ? 1 : 0);
  }

  int run(std::vector<std::string> words, const char* own_path = "C:\\KOB.EXE") {
    std::vector<const char*> argv{own_path};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return kob_main(k(), int(argv.size()), argv.data());
  }
  int tones(int freq, double length) {
    int n = 0;
    for (const auto& t : m.hw.audio.tones) n += t.freq == freq && t.length == length;
    return n;
  }

  TempDir drive_a, drive_b;
  TestMachine m;
  std::unique_ptr<RecordingDos> dos;
  std::unique_ptr<ProbeInput> probe;
  RunState seen;
};

const char kRefusal[] = "\nKOB Version 3.0\nAlready load in memory !\nA> EXIT <ENTER>\n";

TEST_F(EntryTest, CommandLineWords) {
  struct Case {
    std::vector<std::string> words;
    u16 marker_before;
    bool starts;      // reaches the command loop
    u16 marker_after;
    int drive_after;  // 0 = A
    bool refused;     // the refusal on standard output
    bool notice;      // the maker's notice, on the caller's terminal
    bool long_tone;   // 2000 tones of 1000 Hz
  };
  const Case cases[] = {
      {{}, 2, true, 2, 2, false, false, false},
      {{"on"}, 69, true, 2, 2, false, false, false},  // a copy's marker left behind is reset
      {{"ONE"}, 69, true, 2, 2, false, false, false},
      {{"b:"}, 2, true, 2, 1, false, false, false},   // B: is also the drive it returns to
      {{"C:\\DOS"}, 2, true, 2, 2, false, false, false},
      {{"E:"}, 2, false, 2, 2, false, false, true},
      {{"HELLO"}, 0, false, 0, 2, false, false, true},
      {{"HELLO", "WORLD"}, 2, true, 2, 2, false, false, false},
      {{"X", "on"}, 69, false, 69, 2, true, false, false},  // only the first word counts
      {{"RWTX"}, 69, false, 69, 2, false, true, false},
      {{"A:"}, 69, false, 69, 0, true, false, false},
      {{}, 69, false, 69, 2, true, false, false},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const auto& w : c.words) words += "[" + w + "]";
    SCOPED_TRACE("words " + words + " marker " + std::to_string(c.marker_before));
    m.hw.environment.marker = c.marker_before;
    SetUp();  // a fresh program state, reading the marker as a new process would
    m.hw.audio.tones.clear();
    m.hw.environment.out.clear();
    seen = {};
    if (c.starts) m.script({keys::esc()});

    EXPECT_EQ(run(c.words), 0);
    EXPECT_EQ(seen.reached, c.starts);
    if (c.starts) {
      EXPECT_EQ(seen.marker, 69);
      EXPECT_EQ(seen.env_marker, 69);
    }
    EXPECT_EQ(m.hw.environment.marker, c.marker_after);
    EXPECT_EQ(peek(k(), 0x45, 0x45), c.marker_after);
    EXPECT_EQ(get_drive(k()), c.drive_after);
    if (c.notice)
      EXPECT_EQ(m.hw.environment.out.back(), '\a');
    else
      EXPECT_EQ(m.hw.environment.out, c.refused ? kRefusal : "");
    EXPECT_EQ(tones(1000, 8), c.long_tone ? 2000 : 0);
    EXPECT_TRUE(m.hw.input.finished());
    if (!c.starts) {
      EXPECT_FALSE(k().present.screen_owned);  // nothing was drawn
    }
  }
}

TEST_F(EntryTest, MakersWordWritesItsNoticeWithABellAndEnds) {
  m.hw.environment.marker = 69;
  SetUp();
  EXPECT_EQ(run({"rwt"}), 0);
  EXPECT_FALSE(seen.reached);
  std::string row = m.row(1);
  EXPECT_NE(row.find("KOB"), std::string::npos) << row;
  EXPECT_EQ(m.row(2), std::string(80, ' '));  // one line
  EXPECT_EQ(tones(800, 150), 1);              // the bell
  EXPECT_EQ(m.hw.environment.marker, 69);
}

TEST_F(EntryTest, StartUpLeavesTheKeyboardFlagsAndMemorizedDirectory) {
  m.disk.mkdir("WORK/SUB");
  ASSERT_EQ(change_dir(k(), "WORK"), 0);
  k().pc.keyboard.change_shift(host::kCapsLock | host::kNumLock | host::kLeftShift, 0, 0);
  k().pc.mem.set_byte(0x418, 0x40);
  m.script({keys::esc()});
  EXPECT_EQ(run({}), 0);
  ASSERT_TRUE(seen.reached);
  EXPECT_EQ(seen.shift_word, 0x0080);
  EXPECT_EQ(seen.memo_dir, "C:\\WORK");
  EXPECT_TRUE(seen.cursor_hidden);
  EXPECT_STREQ(k().panel.current_dir, "C:\\WORK");
  EXPECT_EQ(k().panel.file_count, 3);  // ".", ".." and SUB
}

// The loop draws the bar after the first key; the title does not wait for it.
TEST_F(EntryTest, TheTitleNamesTheSelectionFromTheFirstScreen) {
  m.disk.mkdir("WORK/SUB");
  ASSERT_EQ(change_dir(k(), "WORK"), 0);
  m.script({keys::esc()});
  EXPECT_EQ(run({}), 0);
  ASSERT_TRUE(seen.reached);
  EXPECT_EQ(seen.title, m.disk.path());  // the bar's row: _____DOWN, which leads up
}

TEST_F(EntryTest, AtARootTheTitleNamesTheSelectedFileFromTheFirstScreen) {
  m.disk.write("a long name.txt");
  m.disk.write("b long name.txt");
  m.script({keys::esc()});
  EXPECT_EQ(run({}), 0);
  ASSERT_TRUE(seen.reached);
  EXPECT_EQ(seen.title, m.disk.path() + "/b long name.txt");  // No:2, as a subdirectory's _____DOWN
}

TEST_F(EntryTest, EndOfRunRestoresWhatThePartsPutBack) {
  m.script({keys::tab(), keys::esc()});  // ends in the 50-line mode
  EXPECT_EQ(run({}), 0);
  ASSERT_TRUE(seen.reached);
  EXPECT_EQ(k().pc.video.rows(), 25);
  EXPECT_FALSE(k().pc.video.cursor_hidden());
  EXPECT_EQ(k().pc.video.cursor_start(), 6);
  EXPECT_EQ(k().pc.keyboard.typematic_rate(), 6);
  EXPECT_EQ(k().pc.keyboard.typematic_delay(), 3);
  EXPECT_EQ(m.hw.environment.marker, 2);
  EXPECT_EQ(get_drive(k()), 2);
  for (int r : {1, 12, 25}) EXPECT_EQ(m.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(m.attr(1, 1), 0x0F);
}

TEST_F(EntryTest, NameCheck) {
  struct Case {
    const char* own_path;
    const char* renamed;  // nullptr: no tone and no rename
  };
  const Case cases[] = {
      {"C:\\KOB.EXE", nullptr},
      {"C:\\TOOLS\\KOB.EXE", nullptr},
      {"C:\\TOOLS\\XKOB.EXE", nullptr},  // only the three characters before the dot count
      {"C:\\TOOLS\\FOO.EXE", "FOO.EXE"},
      {"C:\\TOOLS\\kob.exe", "kob.exe"},  // compared as written, in upper case
      {"C:\\KOB2.EXE", "KOB2.EXE"},
      {"C:\\TOOLS\\FOO.EXECUTABLE", "FOO.EXE"},
      {"C:FOO.COM", "FOO.COM"},  // no backslash: the name follows the drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own_path);
    SetUp();
    m.hw.audio.tones.clear();
    m.script({keys::esc()});
    EXPECT_EQ(run({}, c.own_path), 0);
    EXPECT_TRUE(seen.reached);
    if (c.renamed) {
      ASSERT_FALSE(m.hw.audio.tones.empty());
      EXPECT_EQ(m.hw.audio.tones.front().freq, 100);
      EXPECT_EQ(m.hw.audio.tones.front().length, 10);
      EXPECT_EQ(tones(100, 10), 1);
      ASSERT_EQ(dos->renames.size(), 1u);
      EXPECT_EQ(dos->renames[0].first, c.renamed);
      EXPECT_EQ(dos->renames[0].second, "KOB.EXE");
    } else {
      EXPECT_EQ(tones(100, 10), 0);
      EXPECT_TRUE(dos->renames.empty());
    }
  }
}

TEST_F(EntryTest, NameCheckRunsBeforeTheRefusal) {
  m.hw.environment.marker = 69;
  SetUp();
  EXPECT_EQ(run({"A:"}, "C:\\TOOLS\\FOO.EXE"), 0);
  EXPECT_EQ(tones(100, 10), 1);
  EXPECT_EQ(dos->renames.size(), 1u);
  EXPECT_EQ(m.hw.environment.out, kRefusal);
  EXPECT_EQ(get_drive(k()), 0);
}

TEST_F(EntryTest, OddProgramPathsReadNothingPastTheirEnd) {
  for (const char* path : {"", "K", "\\", "AB.", ".EXE", "C:\\NODOT"}) {
    SCOPED_TRACE(std::string("path [") + path + "]");
    SetUp();
    m.hw.audio.tones.clear();
    m.script({keys::esc()});
    EXPECT_EQ(run({}, path), 0);
    EXPECT_TRUE(seen.reached);
    EXPECT_EQ(tones(100, 10), 1);
    for (const auto& r : dos->renames) EXPECT_LE(r.first.size(), 13u);
  }
}

}  // namespace
}  // namespace kob
