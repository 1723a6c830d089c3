// DOS program names that DOSBox's own shell would read as its syntax, run in
// the real emulator (headless): each must start only its own file. A .COM
// named like each of DOSBox 0.74's internal commands (as its HELP /ALL lists
// them) and one led by each character a DOS name may start with creates its
// own marker file; nothing else in the directory changes.
//
// DOSBox takes most of a second to start, so the whole table goes through one
// session made of the program lines KOB's plan writes; a few names go the
// whole way, through the interpreter, from the current directory, another
// one and a batch file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/common/path_search.h"
#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/interpreter/dosbox.h"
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

// What DOSBox's DEL, ERASE, COPY or TYPE would reach instead.
void write_decoys(kob::test::TempDir& disk) {
  for (const char* decoy : {"X.COM", "X.EXE", "X.TXT", "TOOLS/Y.COM"}) disk.write(decoy, "decoy");
}

// The real DOSBox, headless, with no one to press a key.
class RealDosbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!common::executable_file(dosbox_)) GTEST_SKIP() << "no dosbox on PATH";
    // DOSBox reads its SDL drivers from the environment it inherits.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
      const char* old = getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      setenv(name, "dummy", 1);
    }
    settings.video_driver = "dummy";
    settings.dosbox_pause = "off";
    settings.temp_dir = tmp.path();
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void run_dosbox(const std::string& config) {
    const std::string conf = tmp.write("table.conf", config);
    // A line DOSBox reads as its DIR waits for a key for good.
    const std::string command = "timeout 30 '" + dosbox_ + "' -conf '" + conf + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "DOSBox did not end by itself";
  }
  kob::test::TempDir tmp;
  Settings settings;

 private:
  const std::string dosbox_ = common::find_on_path("dosbox", common::PathDirs::AbsoluteOnly);
  std::map<std::string, std::optional<std::string>> saved_;
};

// The program line each name gets, all in one session: every marker made,
// nothing else touched.
TEST_F(RealDosbox, EveryInternalCommandAndLeadingCharacterStartsOnlyItsFile) {
  kob::test::TestMachine m;
  const std::vector<std::string> names = program_names();
  for (size_t i = 0; i < names.size(); ++i) m.disk.write(names[i], marker_maker("M" + std::to_string(i) + ".TXT"));
  write_decoys(m.disk);
  std::map<std::string, std::string> expected = contents(m.disk.path());
  for (size_t i = 0; i < names.size(); ++i) expected["M" + std::to_string(i) + ".TXT"] = "";

  std::string config, lines;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    DosboxRun run;
    std::string error;
    ASSERT_TRUE(plan_dosbox_run(*m.drives, *m.drives, m.drives->host_cwd() + "/" + name, name, {},
                                tmp.path() + "/link", run, error))
        << error;
    run.pause = false;
    ASSERT_TRUE(dosbox_config(run, config, error)) << error;
    const size_t at = config.find("CLS\n") + 4;
    lines += config.substr(at, config.find('\n', at) + 1 - at);
  }
  // A path on the way, as a program on an archive or a CD image is named.
  const char* const in_sub[] = {"DEL.COM", "@GAME.COM", "#GAME.COM", "%GAME.COM", "DIR.COM"};
  for (size_t i = 0; i < std::size(in_sub); ++i) {
    const std::string marker = "S" + std::to_string(i) + ".TXT";
    m.disk.write(std::string("SUB/") + in_sub[i], marker_maker(marker));
    expected[std::string("SUB/") + in_sub[i]] = marker_maker(marker);
    expected[marker] = "";
    DosboxRun run;
    run.mounts = {{'C', m.drives->host_cwd()}};
    run.program = std::string(i % 2 ? "C:\\SUB\\" : "C:SUB\\") + in_sub[i];
    run.pause = false;
    std::string one, error;
    ASSERT_TRUE(dosbox_config(run, one, error)) << run.program;
    const size_t at = one.find("CLS\n") + 4;
    lines += one.substr(at, one.find('\n', at) + 1 - at);
  }
  expected["SUB"] = "<dir>";
  // The last plan's session, with every program line in the place of its one.
  const size_t at = config.find("CLS\n") + 4;
  config.replace(at, config.find('\n', at) + 1 - at, lines);
  run_dosbox(config);
  EXPECT_EQ(contents(m.disk.path()), expected) << config;
}

// The whole way: how the name reaches DOSBox.
enum class Way { Here, Elsewhere, Batch };

struct Case {
  const char* name;
  Way way;
};

class DosboxNames : public RealDosbox, public ::testing::WithParamInterface<Case> {};

TEST_P(DosboxNames, ANameStartsOnlyItsOwnFile) {
  const Case& c = GetParam();
  kob::test::TestMachine m;
  const std::string where = c.way == Way::Elsewhere ? "TOOLS/" : "";
  m.disk.write(where + c.name, marker_maker("MARKER.TXT"));
  if (c.way == Way::Batch) m.disk.write("RUN.BAT", std::string("@ECHO OFF\r\n") + c.name + "\r\n");
  write_decoys(m.disk);
  std::map<std::string, std::string> expected = contents(m.disk.path());
  expected["MARKER.TXT"] = "";  // in the current directory, wherever the program lies

  CommandInterpreter interpreter(*m.drives, *m.drives, settings);
  RecordingSession session;
  const std::string line = c.way == Way::Elsewhere ? "TOOLS\\" + std::string(c.name)
                           : c.way == Way::Batch   ? std::string("RUN.BAT")
                                                   : std::string(c.name);
  EXPECT_EQ(interpreter.run(line, session), 0) << session.printed;
  EXPECT_EQ(contents(m.disk.path()), expected) << session.printed;
}

// A batch line's leading @ is the batch's own "no echo", so none leads one here.
const Case kCases[] = {
    {"DEL.COM", Way::Here},        {"@GAME.COM", Way::Here},      {"ERASE.COM", Way::Elsewhere},
    {"#GAME.COM", Way::Elsewhere}, {"%GAME.COM", Way::Batch},     {"DEL.COM", Way::Batch},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kWays[] = {"", "_elsewhere", "_from_a_batch"};
  std::string s;
  for (const char* p = info.param.name; *p; ++p)
    s += std::isalnum(uint8_t(*p)) ? std::string(1, *p) : "_" + std::to_string(int(uint8_t(*p)));
  return s + kWays[int(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(DosboxShell, DosboxNames, ::testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace host::interpreter
