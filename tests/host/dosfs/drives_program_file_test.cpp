// The program's own file, which lists as KOB.EXE.
#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

TEST_F(DrivesTest, OnlyTheProgramsOwnFileIsRenamedToKobExe) {
  disk.write("kob2", "program");
  disk.write("OTHER", "data");
  program_file = path("kob2");
  start();
  EXPECT_EQ(drives->rename_file("OTHER", "KOB.EXE"), -1);
  EXPECT_EQ(drives->rename_file("KOB2", "KOB.EXE"), 0);
  EXPECT_EQ(disk.read("KOB.EXE"), "program");
  EXPECT_EQ(disk.read("OTHER"), "data");
}

TEST_F(DrivesTest, TheProgramNamedKobListsAsKobExe) {
  disk.write("bin/kob", "program");
  program_file = path("bin/kob");
  start("bin");
  EXPECT_EQ(list(), (Names{".", "..", "KOB.EXE"}));
  EXPECT_EQ(drives->dos_path_of(program_file), "C:\\BIN\\KOB.EXE");
  EXPECT_EQ(read_all("KOB.EXE"), "program");
}

// The program's path reads no directory whose names already are short names,
// however crowded: only a name that must be looked up costs its listing.
TEST_F(DrivesTest, TheProgramsPathReadsOnlyTheListingsItNeeds) {
  for (int i = 0; i < 3000; ++i) disk.write("INST/BIN/tool" + std::to_string(i));
  disk.write("INST/BIN/kob", "program");
  disk.write("INST/BIN/Mixed Case Name/kob", "program");
  struct Case {
    const char* program;
    const char* literal;  // also there, if set
    const char* dos;
    size_t reads;
  } cases[] = {
      {"INST/BIN/kob", nullptr, "C:\\INST\\BIN\\KOB.EXE", 0},
      {"INST/BIN/Mixed Case Name/kob", nullptr, "C:\\INST\\BIN\\MIXEDC~1\\KOB.EXE", 1},
      // A file literally named KOB.EXE keeps that name: the program's needs the listing.
      {"INST/BIN/kob", "INST/BIN/KOB.EXE", "C:\\INST\\BIN\\KOB", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    if (c.literal) disk.write(c.literal, "other");
    program_file = path(c.program);
    start();
    EXPECT_EQ(drives->dos_path_of(program_file), c.dos);
    EXPECT_EQ(drives->listings_read(), c.reads);
  }
}

}  // namespace
}  // namespace host::dosfs
