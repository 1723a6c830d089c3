// DOS program names that DOSBox's own shell would read as its syntax, run in
// the real emulator (headless): each must start only its own file. A .COM
// named like each of DOSBox 0.74's internal commands (as its HELP /ALL lists
// them) and one led by each character a DOS name may start with creates its
// own marker file; nothing else in the directory changes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/common/path_search.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

namespace fs = std::filesystem;

// 8086 code: create the file named at 0114h (AH=3Ch), close it (AH=3Eh), exit (AH=4Ch).
std::string marker_maker(const std::string& marker) {
  return std::string("\xb4\x3c\x31\xc9\xba\x14\x01\xcd\x21\x89\xc3\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21", 20) + marker +
         std::string(1, '\0');
}

const char* const kInternal[] = {"DIR",   "CHDIR", "ATTRIB", "CALL",     "CD",    "CHOICE", "CLS",   "COPY",
                                 "DEL",   "DELETE", "ERASE", "ECHO",     "EXIT",  "GOTO",   "HELP",  "IF",
                                 "LOADHIGH", "LH",  "MKDIR", "MD",       "PATH",  "PAUSE",  "RMDIR", "RD",
                                 "REM",   "RENAME", "REN",   "SET",      "SHIFT", "SUBST",  "TYPE",  "VER"};
const char kLeading[] = "$%'-_@~`!(){}^#&0";

std::vector<std::string> program_names() {
  std::vector<std::string> names;
  for (const char* n : kInternal) names.push_back(std::string(n) + ".COM");
  for (const char* p = kLeading; *p; ++p) names.push_back(std::string(1, *p) + "GAME.COM");
  return names;
}

// How the program is named: in the current directory, in another one, or by
// a batch file's line.
enum class Way { Here, Elsewhere, Batch };
constexpr const char* kWayNames[] = {"", "_elsewhere", "_from_a_batch"};

struct Case {
  std::string name;
  Way way;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const std::string& n : program_names()) out.push_back({n, Way::Here});
  for (const char* n : {"DEL.COM", "ERASE.COM", "@GAME.COM", "%GAME.COM", "#GAME.COM"})
    out.push_back({n, Way::Elsewhere});
  // A batch line's leading @ is the batch's own "no echo".
  for (const char* n : {"DEL.COM", "ERASE.COM", "COPY.COM", "%GAME.COM", "#GAME.COM"}) out.push_back({n, Way::Batch});
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << kWayNames[int(c.way)]; }

class DosboxNames : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!common::executable_file(common::find_on_path("dosbox", common::PathDirs::AbsoluteOnly)))
      GTEST_SKIP() << "no dosbox on PATH";
    // DOSBox reads its SDL drivers from the environment it inherits.
    for (const char* name : kDrivers) {
      const char* old = getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      setenv(name, "dummy", 1);
    }
    settings.video_driver = "dummy";
    settings.dosbox_pause = "off";  // no one to press a key
    settings.temp_dir = tmp.path();
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  kob::test::TempDir tmp;
  Settings settings;

 private:
  static constexpr const char* kDrivers[] = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"};
  std::map<std::string, std::optional<std::string>> saved_;
};

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = e.path().string().substr(dir.size() + 1);
    out[rel] = e.is_regular_file() ? read_whole(e.path().string()) : "<dir>";
  }
  return out;
}

TEST_P(DosboxNames, ANameStartsOnlyItsOwnFile) {
  const Case& c = GetParam();
  kob::test::TestMachine m;
  const std::string where = c.way == Way::Elsewhere ? "TOOLS/" : "";
  m.disk.write(where + c.name, marker_maker("MARKER.TXT"));
  if (c.way == Way::Batch) m.disk.write("RUN.BAT", "@ECHO OFF\r\n" + c.name + "\r\n");
  // What DOSBox's DEL, ERASE, COPY or TYPE would reach instead.
  for (const char* decoy : {"X.COM", "X.EXE", "X.TXT", "TOOLS/Y.COM"}) m.disk.write(decoy, "decoy");
  std::map<std::string, std::string> expected = contents(m.disk.path());
  expected["MARKER.TXT"] = "";  // in the current directory, wherever the program lies

  CommandInterpreter interpreter(*m.drives, *m.drives, settings);
  RecordingSession session;
  const std::string line = c.way == Way::Elsewhere ? "TOOLS\\" + c.name : c.way == Way::Batch ? "RUN.BAT" : c.name;
  EXPECT_EQ(interpreter.run(line, session), 0) << session.printed;
  EXPECT_EQ(contents(m.disk.path()), expected) << session.printed;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string s;
  for (char ch : info.param.name)
    s += std::isalnum(uint8_t(ch)) ? std::string(1, ch) : "_" + std::to_string(int(uint8_t(ch)));
  return s + kWayNames[int(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(DosboxShell, DosboxNames, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace host::interpreter
