/*
 * Runs start::run on made-up command lines and checks whether it answers by itself or hands over
 * to the program. The helper start_with passes it a memory stream for output and a callback that
 * runs kob_main on a headless machine, then gathers what happened in an Outcome. Further tests
 * search the usage text, the README and the manual for the same names, and check the status when
 * the answer cannot be written.
 */
#include "main/start.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "support/machine.h"

namespace {

using kob::test::TestMachine;
namespace keys = kob::test::keys;

// What one command line did: the status, standard output, and the tones of the headless speaker.
struct Outcome {
  int status = -1;
  std::string out;
  size_t tones = 0;
  // Set inside the callback, so it stays false when start::run answers without calling the
  // program.
  bool program_ran = false;
};

Outcome start_with(const std::vector<const char*>& words) {
  TestMachine m;
  m.script({keys::esc()});  // for a start that reaches the command loop
  std::vector<const char*> argv{"kob"};
  argv.insert(argv.end(), words.begin(), words.end());
  // The program gets the same words as start::run, but behind a DOS path as its argument 0.
  std::vector<const char*> program_argv{"C:\\KOB.EXE"};
  program_argv.insert(program_argv.end(), words.begin(), words.end());

  Outcome o;
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  o.status = start::run(int(argv.size()), argv.data(), out, [&] {
    o.program_ran = true;
    return kob::kob_main(m.k(), int(program_argv.size()), program_argv.data());
  });
  // A memory stream brings buf and len up to date only on a flush or close, so the close must come
  // before the copy. The buffer then belongs to the caller, who frees it.
  fclose(out);
  o.out.assign(buf, len);
  free(buf);
  o.tones = m.hw.audio.tones.size();
  return o;
}

TEST(Start, HelpAndVersionAnswerOnStandardOutputWithoutATone) {
  struct Case {
    std::vector<const char*> words;
    const char* out;  // nullptr: the program proper runs
  };
  // The first word decides: --help followed by another word still prints the usage, and --version
  // before --help prints the version, while x before --help starts the program.
  const Case cases[] = {
      {{"--help"}, start::kUsage},
      {{"--version"}, "KOB 3.0\n"},
      {{"--help", "more"}, start::kUsage},
      {{"--version", "--help"}, "KOB 3.0\n"},
      {{"x", "--help"}, nullptr},  // two words: the program starts and ignores them
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(no word)" : c.words[0]);
    Outcome o = start_with(c.words);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.program_ran, c.out == nullptr);
    EXPECT_EQ(o.tones, 0u);
    if (c.out) {
      EXPECT_EQ(o.out, c.out);
    }
  }
}

TEST(Start, EveryOtherSingleWordKeepsTheLongTone) {
  for (const char* word : {"--HELP", "-h", "help", "--versions", "-"}) {
    SCOPED_TRACE(word);
    Outcome o = start_with({word});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.program_ran);
    // This is the number of tones the headless speaker recorded, not a frequency.
    EXPECT_EQ(o.tones, 2000u);
    EXPECT_EQ(o.out, "");
  }
}

TEST(Start, UsageNamesTheWordsAndSettingsInEightyColumns) {
  const std::string usage = start::kUsage;
  for (const char* part : {"ON ", "A: to D:", "--help", "--version", "KOB_DRIVE_A", "KOB_PRINTER",
                           "KOB_SOUND=off", "KOB_RESIDENT", "KOB_DISPLAY", "window or terminal", "else the window", "KOB_DOSBOX",
                           "off: run them", "KOB_TRASH=on",
                           "terminal's title"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // A line of 79 characters leaves the last of the 80 columns free.
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// A file that cannot be opened gives an empty string, which the caller has to check for.
std::string source_file(const char* name) {
  std::ifstream in(std::string(KOB_SOURCE_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The usage, the README and the manual are edited apart: each must still name
// every setting and every chord that stands in for a gesture.
TEST(Start, UsageReadmeAndManualNameTheSameSettingsAndChords) {
  const std::string readme = source_file("README.md"), manual = source_file("docs/kob.1");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  const std::string usage = start::kUsage;
  for (const char* setting : {"KOB_DRIVE_A", "KOB_DRIVE_Z", "KOB_PRINTER", "KOB_SOUND", "KOB_RESIDENT", "KOB_DISPLAY",
                              "KOB_DOSBOX", "KOB_TRASH"}) {
    EXPECT_NE(usage.find(setting), std::string::npos) << setting;
    // Only the opening backquote is part of the search, so a README entry such as `KOB_SOUND=off`
    // matches as well.
    EXPECT_NE(readme.find(std::string("`") + setting), std::string::npos) << "README lacks " << setting;
    EXPECT_NE(manual.find(setting), std::string::npos) << "the manual lacks " << setting;
  }
  for (const char* chord : {"Alt+R", "Ctrl+Right", "Alt+L", "Ctrl+Left", "Alt+C", "Ctrl+Up", "Alt+A", "Ctrl+Down",
                            "Ctrl+Space", "Alt+M"}) {
    EXPECT_NE(usage.find(chord), std::string::npos) << "the usage lacks " << chord;
    EXPECT_NE(readme.find(chord), std::string::npos) << "README lacks " << chord;
    EXPECT_NE(manual.find(chord), std::string::npos) << "the manual lacks " << chord;
  }
}

TEST(Start, AnAnswerThatCannotBeWrittenFails) {
  // Opening /dev/full succeeds, but writing to it fails for lack of space. With stdio buffering
  // the error may appear only at a flush, and start::run has to report it before the fclose below.
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const char* argv[] = {"kob", "--version"};
  bool ran = false;
  // The callback would return 0, so the status 1 cannot come from it.
  EXPECT_EQ(start::run(2, argv, full, [&] { return ran = true, 0; }), 1);
  EXPECT_FALSE(ran);
  fclose(full);
}

}  // namespace
