// A program line without an extension finds the first of NAME.COM,
// NAME.EXE and NAME.BAT that is there, as DOS searches, from the command
// line and from a batch file's line alike.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "host/interpreter/command_interpreter.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

TEST(ProgramSearchTest, ANameWithoutExtensionFindsTheExtensionThatIsThere) {
  const struct {
    const char* what;
    const char* files;  // which of COM, EXE, BAT exist
    const char* printed;
  } cases[] = {
      {"only the .EXE", "E", "exe\n"},
      {"only the .BAT", "B", "bat\n"},
      {"the .EXE before the .BAT", "EB", "exe\n"},
      {"none", "", "Bad command or file name\n"},
  };
  for (const auto& c : cases) {
    for (const char* line : {"PROG", "RUN.BAT"}) {
      SCOPED_TRACE(std::string(c.what) + " from " + line);
      kob::test::TestMachine m;
      m.disk.write("RUN.BAT", "PROG\r\n");
      const std::string files = c.files;
      if (files.find('E') != std::string::npos) {
        const std::string exe = m.disk.write("PROG.EXE", "#!/bin/sh\necho exe\n");
        chmod(exe.c_str(), 0755);
      }
      if (files.find('B') != std::string::npos) m.disk.write("PROG.BAT", "ECHO bat\r\n");
      CommandInterpreter interpreter(*m.drives, *m.drives);
      RecordingSession session;
      testing::internal::CaptureStdout();
      interpreter.run(line, session);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(session.printed + out, c.printed);
    }
  }
}

}  // namespace
}  // namespace host::interpreter
