/*
 * Runs command lines through CommandInterpreter on a temporary drive C: and judges them by the
 * returned status, the files the programs leave behind and what the recording session saw. The
 * programs are small shell scripts that write to relative names, so a file's place also shows the
 * directory they ran in. Interpreting ties the disk, the settings and the session together. Its
 * run builds a new interpreter from the current settings, while the session lives on and adds up
 * text and hand-overs over several runs of one test.
 */
#include "host/interpreter/command_interpreter.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using kob::test::TestMachine;

using Session = RecordingSession;

struct Interpreting {
  // A program file on drive C:, executable unless mode says otherwise.
  std::string program(const std::string& rel, const std::string& body, mode_t mode = 0755) {
    // The #! line lets the kernel start the file directly. PLAIN.EXE below is written without it
    // to get a file that is executable yet has no format the host knows.
    std::string path = m.disk.write(rel, "#!/bin/sh\n" + body);
    chmod(path.c_str(), mode);
    return path;
  }
  // The interpreter as the settings stand now.
  int run(std::string_view line) { return CommandInterpreter(*m.drives, *m.drives, settings).run(line, session); }
  TestMachine m;
  Settings settings;
  Session session;
};

constexpr const char* kBad = "Bad command or file name\n";

TEST(CommandInterpreterTest, RunsTheFileTheNameResolvesToDirectlyInTheCurrentDirectory) {
  Interpreting t;
  setenv("KOB_RESIDENT", "69", 1);
  t.m.disk.mkdir("WORK");
  t.program("WORK/SHOW.EXE",
            "pwd -P > out.txt\n"
            "echo \"$KOB_RESIDENT\" >> out.txt\n"
            "for a in \"$@\"; do echo \"[$a]\" >> out.txt; done\n"
            "exit 3\n");
  ASSERT_EQ(t.m.drives->change_dir("WORK"), 0);
  // The rest of the line is cut at spaces and nothing in it is expanded: "$(touch x) ;rm *"
  // arrives as the four arguments $(touch, x), ;rm and *.
  EXPECT_EQ(t.run("show.exe $(touch x) ;rm *"), 3);
  // pwd -P prints the path with links resolved, so the expected path must be made canonical too,
  // or a temporary directory reached through a link would not match.
  const std::string work = std::filesystem::canonical(t.m.disk.path() + "/WORK").string();
  EXPECT_EQ(t.m.disk.read("WORK/out.txt"), work + "\n69\n[$(touch]\n[x)]\n[;rm]\n[*]\n");
  EXPECT_FALSE(t.m.disk.exists("WORK/x)"));
  EXPECT_EQ(t.session.printed, "");
  EXPECT_EQ(t.session.handed, 1);
  EXPECT_EQ(t.session.taken, 1);
}

TEST(CommandInterpreterTest, ANameWithShellMetacharactersIsOnlyAFileName) {
  Interpreting t;
  t.program("A&B.COM", "echo ran > ran.txt\n");
  // A shell would cut the line at the & and start A, so A exists here to leave wrong.txt behind if
  // that happened.
  t.program("A", "echo wrong > wrong.txt\n");
  EXPECT_EQ(t.run("A&B.COM"), 0);
  EXPECT_TRUE(t.m.disk.exists("ran.txt"));
  EXPECT_FALSE(t.m.disk.exists("wrong.txt"));
}

TEST(CommandInterpreterTest, WhatCannotRunGetsTheMessageAndTheTerminalBackIfItWasHandedOver) {
  const struct {
    const char* what;
    const char* line;
    // Whether the failure comes after the terminal was handed over. The first four cases are
    // refused beforehand; PLAIN.EXE fails after the hand-over and needs the terminal taken back.
    bool handed;
  } cases[] = {
      {"no such file", "GONE.EXE", false},
      {"not a program's extension", "README.TXT", false},
      {"not executable", "NOX.COM", false},
      {"a directory", "SUB.EXE", false},
      {"no format the host can run", "PLAIN.EXE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Interpreting t;
    t.program("README.TXT", "echo ran > ran.txt\n");
    t.program("NOX.COM", "echo ran > ran.txt\n", 0644);
    t.m.disk.mkdir("SUB.EXE");
    // With no #! line the exec fails. Calls such as execvp would then pass the file to a shell,
    // and ran.txt would show it.
    chmod(t.m.disk.write("PLAIN.EXE", "echo ran > ran.txt\n").c_str(), 0755);
    EXPECT_EQ(t.run(c.line), -1);
    EXPECT_EQ(t.session.printed, kBad);
    EXPECT_EQ(t.session.handed, c.handed ? 1 : 0);
    EXPECT_EQ(t.session.taken, t.session.handed);
    EXPECT_FALSE(t.m.disk.exists("ran.txt")) << "never run through a shell";
  }
}

TEST(CommandInterpreterTest, ANameWithoutExtensionTriesComThenExeThenBat) {
  Interpreting t;
  t.program("TOOL.EXE", "echo exe > which.txt\n");
  t.program("TOOL.COM", "echo com > which.txt\n");
  t.m.disk.write("TOOL.BAT", "ECHO bat\r\n");
  // With TOOL.COM, TOOL.EXE and TOOL.BAT all there, the bare name picks the COM file. A typed
  // extension is taken as it stands, so TOOL.BAT below prints bat.
  EXPECT_EQ(t.run("TOOL"), 0);
  EXPECT_EQ(t.m.disk.read("which.txt"), "com\n");
  EXPECT_EQ(t.run("TOOL.BAT"), 0);
  EXPECT_EQ(t.session.printed, "bat\n");
}

TEST(CommandInterpreterTest, TheEmptyLineStartsComspecElseShellInTheCurrentDirectory) {
  Interpreting t;
  t.m.disk.mkdir("HERE");
  ASSERT_EQ(t.m.drives->change_dir("HERE"), 0);
  // Both shells lie in the drive's root while the current directory is HERE, so finding shell.txt
  // in HERE proves where they were started.
  std::string comspec = t.program("comspec", "echo comspec > shell.txt\n");
  std::string shell = t.program("shell", "echo shell > shell.txt\nexit 7\n");
  t.settings.shell = shell;
  t.settings.comspec = comspec;
  EXPECT_EQ(t.run(""), 0);
  EXPECT_EQ(t.m.disk.read("HERE/shell.txt"), "comspec\n");
  // A comspec that names no file falls back to the shell, whose status 7 tells it from comspec's
  // 0.
  t.settings.comspec = t.m.disk.path() + "/missing";
  EXPECT_EQ(t.run(""), 7);
  EXPECT_EQ(t.m.disk.read("HERE/shell.txt"), "shell\n");
  t.settings.comspec.clear();
  // The run before left the same text here; without the removal the last check could pass on the
  // old file.
  std::filesystem::remove(t.m.disk.path() + "/HERE/shell.txt");
  EXPECT_EQ(t.run(""), 7);
  EXPECT_EQ(t.m.disk.read("HERE/shell.txt"), "shell\n");
  EXPECT_EQ(t.session.handed, 3);
  EXPECT_EQ(t.session.taken, 3);
}

TEST(CommandInterpreterTest, CopyIsBuiltInAndALineTooLongDoesNothing) {
  Interpreting t;
  t.m.disk.write("A.TXT", "data");
  EXPECT_EQ(t.run("copy A.TXT B.TXT"), 0);
  EXPECT_EQ(t.m.disk.read("B.TXT"), "data");
  EXPECT_EQ(t.session.printed, "        1 file(s) copied\n");
  t.session.printed.clear();
  // Without a space after COPY the line is a file name, and .TXT is no program's extension.
  EXPECT_EQ(t.run("COPYA.TXT"), -1);
  EXPECT_EQ(t.session.printed, kBad);
  t.program("LONG.EXE", "echo ran > ran.txt\n");
  // "LONG.EXE " is 9 characters, so this line has 9 + 115 = 124 and is refused, while the one with
  // 114 has 123 and runs.
  EXPECT_EQ(t.run("LONG.EXE " + std::string(115, 'x')), -1);
  EXPECT_FALSE(t.m.disk.exists("ran.txt"));
  EXPECT_EQ(t.run("LONG.EXE " + std::string(114, 'x')), 0);
  EXPECT_TRUE(t.m.disk.exists("ran.txt"));
}

// Global because a signal handler gets no argument through which to reach the test's own state.
int interrupts = 0;
void count_interrupt(int) { ++interrupts; }

TEST(CommandInterpreterTest, KeyboardSignalsAreTheChildsWhileItRunsAndOursAfter) {
  Interpreting t;
  struct sigaction counting {};
  counting.sa_handler = count_interrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction old_int, old_quit;
  sigaction(SIGINT, &counting, &old_int);
  sigaction(SIGQUIT, nullptr, &old_quit);
  // $PPID is the process that started the script, here the test itself. Had SIGQUIT its default
  // action during the run, the test would die; had SIGINT its handler, the count would rise.
  t.program("KILLER.EXE", "kill -INT $PPID; kill -QUIT $PPID; echo alive > alive.txt\n");
  EXPECT_EQ(t.run("KILLER.EXE"), 0);
  EXPECT_TRUE(t.m.disk.exists("alive.txt"));
  EXPECT_EQ(interrupts, 0);
  struct sigaction now;
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, count_interrupt);
  sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, old_quit.sa_handler);
  // Shows that the restored handler works: raise returns only after it has run, so the count is
  // exactly 1.
  raise(SIGINT);
  EXPECT_EQ(interrupts, 1);
  sigaction(SIGINT, &old_int, nullptr);
}

TEST(CommandInterpreterTest, AStoppedChildGoesOnAndADeathBySignalIsItsStatus) {
  Interpreting t;
  // The script stops itself, so the run can end only if something continues it; otherwise the wait
  // would last for good.
  t.program("STOPS.EXE", "kill -STOP $$; echo done > done.txt\n");
  t.program("DIES.EXE", "kill -TERM $$\n");
  EXPECT_EQ(t.run("STOPS.EXE"), 0);
  EXPECT_TRUE(t.m.disk.exists("done.txt"));
  // SIGTERM is 15, so the status is 143.
  EXPECT_EQ(t.run("DIES.EXE"), 128 + SIGTERM);
}

TEST(CommandInterpreterTest, ABatchFileIsRunLineByLineByThisInterpreterNotAShell) {
  Interpreting t;
  t.m.disk.write("A.TXT", "data");
  t.program("STEP.COM", "echo \"$1\" > step.txt\n");
  // The remark, the label, the blank line and @ECHO OFF print nothing, "ECHO." prints an empty
  // line, and leading spaces before COPY are skipped. "touch pwned" names no program on the drive
  // and gets the message. STEP.COM comes last because output after a program goes to the terminal
  // instead of session.printed.
  t.m.disk.write("AUTO.BAT",
                 "@ECHO OFF\r\n"
                 "REM a remark\r\n"
                 ":label\r\n"
                 "\r\n"
                 "ECHO Hello there\r\n"
                 "ECHO.\r\n"
                 "  COPY A.TXT B.TXT\r\n"
                 "touch pwned\r\n"
                 "STEP.COM one\r\n"
                 "\x1A");
  t.run("AUTO.BAT");
  EXPECT_EQ(t.session.printed, "Hello there\n\n        1 file(s) copied\n" + std::string(kBad));
  EXPECT_EQ(t.m.disk.read("B.TXT"), "data");
  EXPECT_FALSE(t.m.disk.exists("pwned"));
  EXPECT_EQ(t.m.disk.read("step.txt"), "one\n");
}

TEST(CommandInterpreterTest, BatchFilesCallingThemselvesEndAndCtrlCEndsTheBatch) {
  Interpreting t;
  t.m.disk.write("SELF.BAT", "ECHO again\r\nSELF.BAT\r\n");
  t.run("SELF.BAT");
  // Bounds the recursion: at most 20 rounds of "again\n", 6 characters each, so 120 characters.
  EXPECT_LE(t.session.printed.size(), 20 * std::string("again\n").size());
  EXPECT_NE(t.session.printed.find("again\n"), std::string::npos);
  t.program("INT.COM", "kill -INT $$\n");
  t.program("AFTER.COM", "echo after > after.txt\n");
  t.m.disk.write("TWO.BAT", "INT.COM\r\nAFTER.COM\r\n");
  // INT.COM dies of SIGINT, which is 2, so the batch ends with 130 before it reaches AFTER.COM.
  EXPECT_EQ(t.run("TWO.BAT"), 128 + SIGINT);
  EXPECT_FALSE(t.m.disk.exists("after.txt"));
}

}  // namespace
}  // namespace host::interpreter
