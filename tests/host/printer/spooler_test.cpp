/*
 * Sends jobs through Spooler and checks where their bytes arrive: appended to a file, piped into a
 * shell command, or given to the lp found on PATH when there is no setting. send_job wraps bytes
 * in initialize and end_job, while some tests call these steps themselves to check where one job
 * stops and the next begins. Commands may finish late, so contents_of polls for their files. The
 * remaining tests cover ready(), printers that fail, and relative file names.
 */
#include "host/printer/spooler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/machine.h"

namespace {

namespace fs = std::filesystem;
using host::printer::Spooler;
using kob::test::TempDir;
using namespace std::string_literals;

void send_job(Spooler& s, const std::string& bytes) {
  s.initialize();
  for (char c : bytes) s.print(uint8_t(c));
  s.end_job();
}

// Every byte value, over more than one write's worth.
std::string binary_job(size_t size) {
  std::string s;
  // 7 and 256 share no factor, so 256 steps give every byte value once: 0, 7, 14 and so on to 252
  // at i = 36, then 3 at i = 37.
  for (size_t i = 0; i < size; ++i) s += char(i * 7 % 256);
  return s;
}

// The files of a directory, by content; a command may still be finishing, so
// this looks again for a while until `count` files are there.
std::vector<std::string> contents_of(const TempDir& dir, const std::string& under, size_t count,
                                     size_t total_bytes) {
  std::vector<std::string> files;
  for (int tries = 0; tries < 500; ++tries) {
    files.clear();
    size_t bytes = 0;
    for (auto& e : fs::directory_iterator(dir.path() + "/" + under)) {
      files.push_back(dir.read(under + "/" + e.path().filename().string()));
      bytes += files.back().size();
    }
    // The byte total matters as well as the count, because the shell creates its output file
    // before cat has filled it. After 500 tries, about five seconds, whatever is there is returned
    // and the caller's comparison fails.
    if (files.size() >= count && bytes >= total_bytes) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Directory order is unspecified, so callers must sort what they expect in the same way.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Spooler, AFileSettingReceivesExactlyTheBytesOfEachJobAppended) {
  TempDir dir;
  std::string file = dir.write("LPT1.TXT", "kept\n");
  // The s suffix keeps the zero byte and the text after it; a plain literal would end after three
  // bytes.
  std::string first = binary_job(10000), second = "\r\n\x1a\0 end"s;
  {
    Spooler s(file);
    send_job(s, first);
    s.initialize();
    s.end_job();  // an empty job adds nothing
    send_job(s, second);
  }
  EXPECT_EQ(dir.read("LPT1.TXT"), "kept\n" + first + second);
}

TEST(Spooler, AJobEndsAtTheNextInitializeAndAtTheEndOfTheProgram) {
  TempDir dir;
  std::string file = dir.path() + "/out";
  {
    Spooler s(file);
    s.print('a');  // a byte with no initialize first begins a job
    s.initialize();
    s.print('b');
    // Read while s is still alive: the second initialize has already delivered "a", and "b"
    // follows only when the destructor ends its job.
    EXPECT_EQ(dir.read("out"), "a");
  }
  EXPECT_EQ(dir.read("out"), "ab");
}

TEST(Spooler, APipeSettingRunsTheCommandOncePerJob) {
  TempDir dir;
  dir.mkdir("jobs");
  std::string first = "first job\n", second = binary_job(300000);  // more than a pipe holds
  {
    // $$ is each shell's own number: one file per command run.
    Spooler s("|cat > '" + dir.path() + "/jobs/job.'$$");
    send_job(s, first);
    s.initialize();
    s.end_job();  // nothing to print: no command
    send_job(s, second);
  }
  auto files = contents_of(dir, "jobs", 2, first.size() + second.size());
  std::vector<std::string> expected{first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

// Runs `body` with PATH set to `path` and the process's own output caught.
template <class F>
std::string with_path_and_output(const std::string& path, F body) {
  TempDir out;
  std::string caught = out.write("caught");
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", path.c_str(), 1);
  // Text still buffered in stdout would otherwise be flushed later into the caught file.
  fflush(stdout);
  int saved_out = dup(1), saved_err = dup(2);
  FILE* f = fopen(caught.c_str(), "w");
  // The descriptors themselves are redirected, not just the C streams, because a command started
  // by body inherits descriptors 1 and 2.
  dup2(fileno(f), 1);
  dup2(fileno(f), 2);
  body();
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  fclose(f);
  setenv("PATH", old_path.c_str(), 1);
  return out.read("caught");
}

TEST(Spooler, WithoutASettingTheSystemsLpTakesTheJobIfThereIsOne) {
  struct Case {
    const char* name;
    bool has_lp, executable;
  } cases[] = {{"lp", true, true}, {"lp not executable", true, false}, {"no lp", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.mkdir("bin");
    dir.mkdir("spool");
    if (c.has_lp) {
      // The script calls /bin/cat by its full path, since PATH holds only the test's own bin
      // directory while it runs.
      std::string lp = dir.write("bin/lp", "#!/bin/sh\n/bin/cat > '" + dir.path() +
                                               "/spool/job'\necho 'request id is lp-1 (1 file(s))'\n"
                                               "echo 'lp: complaint' >&2\n");
      chmod(lp.c_str(), c.executable ? 0755 : 0644);
    }
    bool ready = false;
    std::string output = with_path_and_output(dir.path() + "/bin", [&ready] {
      Spooler s("");
      ready = s.ready();
      send_job(s, "page one\f");
    });
    EXPECT_EQ(ready, c.executable) << "ready only with an lp to run";
    EXPECT_EQ(output, "") << "the command's own words must not reach the screen";
    auto spooled = contents_of(dir, "spool", c.executable ? 1 : 0, 0);
    EXPECT_EQ(spooled, c.executable ? std::vector<std::string>{"page one\f"} : std::vector<std::string>{});
  }
}

// Ready says whether a job would reach anything, before one is sent.
TEST(Spooler, AFileIsReadyWhereItCanBeWrittenOrMade) {
  TempDir dir;
  dir.write("lpt1.txt");
  dir.mkdir("sub");
  struct Case {
    std::string setting;
    bool ready;
  } cases[] = {
      {dir.path() + "/lpt1.txt", true},   {dir.path() + "/new.txt", true},
      {dir.path() + "/gone/lpt1.txt", false}, {dir.path() + "/lpt1.txt/x", false},
      {"|cat >/dev/null", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Spooler s(c.setting);
    EXPECT_EQ(s.ready(), c.ready);
    EXPECT_FALSE(dir.exists("new.txt")) << "asking makes no file";
  }
}

TEST(Spooler, APrinterThatFailsLosesTheJobQuietly) {
  TempDir dir;
  std::string fifo = dir.path() + "/nobody-reads";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Commands that exit without reading, an empty command, an unknown one, a missing directory, a
  // FIFO with no reader and a device that is always full.
  const std::string settings[] = {"|true", "|exit 3", "|", "|no-such-command-here",
                                  dir.path() + "/missing/dir/file", fifo, "/dev/full"};
  // The job is larger than a pipe holds, so writing to a command that never reads it must run into
  // the closed pipe, where SIGPIPE arises.
  std::string job = binary_job(300000);
  for (const std::string& setting : settings) {
    SCOPED_TRACE(setting);
    {
      Spooler s(setting);
      send_job(s, job);
      // A second job shows that the spooler can still be used after the first was lost.
      send_job(s, "again");
    }
    // Still here: no SIGPIPE ended the process, and none is left held or waiting.
    sigset_t mask, pending;
    // With a null set this call changes nothing and only fetches the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/missing"));
}

TEST(Spooler, ARelativeFileNameMeansTheDirectoryAtStart) {
  TempDir dir;
  auto old = fs::current_path();
  fs::current_path(dir.path());
  // The name has to be tied to the current directory here, in the constructor, because the process
  // has moved elsewhere by the time the job is sent.
  Spooler s("PRN.OUT");
  fs::current_path(old);
  send_job(s, "x");
  EXPECT_EQ(dir.read("PRN.OUT"), "x");
}

}  // namespace
