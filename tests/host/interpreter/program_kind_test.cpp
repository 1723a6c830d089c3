/*
 * Checks how program_kind sorts a path into Host, Dos or None. One table writes files whose
 * content often contradicts their extension; the other test passes paths that cannot be read as
 * regular files and expects None.
 */
#include "host/interpreter/program_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

TEST(ProgramKindTest, TheContentDecidesNotTheName) {
  const struct {
    const char* what;
    const char* name;
    // Content with zero bytes needs an explicit length: the five bytes of the MZ case would
    // otherwise stop after three, at the \x00.
    std::string content;
    ProgramKind kind;
  } cases[] = {
      {"an ELF binary named .EXE", "TOOL.EXE", std::string("\x7f" "ELF\x02\x01\x01", 7), ProgramKind::Host},
      {"an ELF binary named .COM", "TOOL.COM", std::string("\x7f" "ELF", 4), ProgramKind::Host},
      {"a script named .COM", "RUN.COM", "#!/bin/sh\necho\n", ProgramKind::Host},
      {"an MZ executable", "GAME.EXE", std::string("MZ\x90\x00\x03", 5), ProgramKind::Dos},
      {"the other byte order of MZ", "OLD.EXE", "ZM\x01", ProgramKind::Dos},
      {"a bare .COM image", "HELLO.COM", "\xb4\x4c\xcd\x21", ProgramKind::Dos},
      {"a one-byte .COM (RET)", "RET.COM", "\xc3", ProgramKind::Dos},
      {"an empty .COM does nothing in DOS", "EMPTY.COM", "", ProgramKind::Dos},
      {"an empty .EXE is left to the host", "EMPTY.EXE", "", ProgramKind::Host},
      {"an .EXE of text is left to the host", "TEXT.EXE", "echo hi\n", ProgramKind::Host},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.name;
    const std::string path = dir.write(name, c.content);
    // The extension is passed without its dot, so TOOL.EXE gives "EXE". The two empty files have
    // the same content, so there only the name can tell Dos from Host.
    EXPECT_EQ(program_kind(path, name.substr(name.rfind('.') + 1)), c.kind);
  }
}

TEST(ProgramKindTest, WhatCannotBeReadAsAFileIsNoProgram) {
  TempDir dir;
  const std::string sub = dir.mkdir("X.EXE");
  EXPECT_EQ(program_kind(sub, "EXE"), ProgramKind::None);
  const std::string fifo = dir.path() + "/PIPE.COM";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(program_kind(fifo, "COM"), ProgramKind::None) << "and it must not wait for a writer";
  EXPECT_EQ(program_kind(dir.path() + "/GONE.COM", "COM"), ProgramKind::None);
  // A regular file whose read fails, even for root: memory at address 0.
  EXPECT_EQ(program_kind("/proc/self/mem", "COM"), ProgramKind::None);
  const std::string locked = dir.write("LOCKED.COM", "\xc3");
  chmod(locked.c_str(), 0);
  // Root can read a file whatever its mode, so the check runs only where the file is really closed
  // to this process.
  if (access(locked.c_str(), R_OK) != 0) {
    EXPECT_EQ(program_kind(locked, "COM"), ProgramKind::None);
  }
}

}  // namespace
}  // namespace host::interpreter
