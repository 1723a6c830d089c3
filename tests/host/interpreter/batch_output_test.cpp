// A batch file's output and its programs' output on one terminal, in the
// order written: once a program line has had the terminal, the batch keeps
// it handed over to its end and prints below the program's output there,
// where KOB's copy of the screen would have covered it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "host/interpreter/command_interpreter.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

TEST(BatchOutputTest, WhatFollowsAProgramGoesBelowItsOutputOnTheTerminal) {
  kob::test::TestMachine m;
  for (const char* name : {"ONE.EXE", "TWO.EXE"}) {
    const std::string path = m.disk.write(name, std::string("#!/bin/sh\necho from ") + name + "\n");
    chmod(path.c_str(), 0755);
  }
  m.disk.write("RUN.BAT", "ECHO before\r\nONE.EXE\r\nECHO between\r\nTWO.EXE\r\nECHO after\r\n");
  CommandInterpreter interpreter(*m.drives, *m.drives);
  RecordingSession session;
  // The children write to the process's standard output, as the batch now does.
  testing::internal::CaptureStdout();
  EXPECT_EQ(interpreter.run("RUN.BAT", session), 0);
  const std::string terminal = testing::internal::GetCapturedStdout();
  EXPECT_EQ(session.printed, "before\n") << "shown on KOB's screen before the terminal was handed over";
  EXPECT_EQ(terminal, "from ONE.EXE\nbetween\nfrom TWO.EXE\nafter\n");
  EXPECT_EQ(session.handed, 1);
  EXPECT_EQ(session.taken, 1);
}

TEST(BatchOutputTest, ABatchWithoutProgramsKeepsKobsScreen) {
  kob::test::TestMachine m;
  m.disk.write("ECHO.BAT", "ECHO one\r\nREM two\r\nECHO three\r\n");
  CommandInterpreter interpreter(*m.drives, *m.drives);
  RecordingSession session;
  EXPECT_EQ(interpreter.run("ECHO.BAT", session), 0);
  EXPECT_EQ(session.printed, "one\nthree\n");
  EXPECT_EQ(session.handed, 0);
  EXPECT_EQ(session.taken, 0);
}

}  // namespace
}  // namespace host::interpreter
