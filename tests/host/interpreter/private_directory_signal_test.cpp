// A signal that ends the program while DOSBox or the F10 shell runs takes
// the private directory made for it (configuration, link, ENV file) too.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/interpreter/command_interpreter.h"
#include "host/interpreter/exit_words.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

namespace fs = std::filesystem;
using kob::test::TempDir;

struct Quiet final : InterpreterSession {
  void print(std::string_view) override {}
  void hand_over_terminal() override {}
  void take_back_terminal() override {}
};

std::string entries_in(const std::string& dir) {
  std::string s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) s += e.path().string() + ";";
  return s;
}

bool wait_for_file(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs body in a child, with the ending signals as a shell gives them; once
// ready names a file, and the child's private directory stands in tmp, ends
// the child with sig.
void end_child_when_ready(int sig, const std::string& tmp, const std::string& ready,
                          const std::function<void()>& body) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) signal(s, SIG_DFL);
    body();
    _exit(0);
  }
  const bool started = wait_for_file(ready);
  EXPECT_NE(entries_in(tmp), "") << "the private directory is made where the settings say";
  kill(pid, sig);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), sig);
}

TEST(PrivateDirectorySignals, DosboxEndedMidRunLeavesNoConfigurationOrLink) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir tmp, out;
    // A stand-in that runs until it is killed; its process id, then "ready".
    const std::string dosbox = out.write("dosbox",
                                         "#!/bin/sh\n"
                                         "echo $$ > \"" + out.path() + "/pid\"\n"
                                         "touch \"" + out.path() + "/ready\"\n"
                                         "exec sleep 30\n");
    chmod(dosbox.c_str(), 0755);
    kob::test::TestMachine m;
    // A long host name: the run also makes a link directory under the private one.
    m.disk.write("My Long Program.com", "\xc3");
    Settings settings;
    settings.temp_dir = tmp.path();
    settings.dosbox = dosbox;
    settings.video_driver = "dummy";
    end_child_when_ready(sig, tmp.path(), out.path() + "/ready", [&] {
      CommandInterpreter interpreter{*m.drives, *m.drives, settings};
      Quiet session;
      interpreter.run("MYLONG~1.COM", session);
    });
    kill(std::stoi(out.read("pid")), SIGKILL);
    EXPECT_EQ(entries_in(tmp.path()), "");
    EXPECT_TRUE(m.disk.exists("My Long Program.com")) << "a link's target is never touched";
  }
}

TEST(PrivateDirectorySignals, TheShellsEnvFileGoesWhenASignalEndsUs) {
  TempDir tmp, out;
  const std::string ready = out.path() + "/ready";
  end_child_when_ready(SIGTERM, tmp.path(), ready, [&] {
    ExitWords words("/bin/sh", {"PATH=/usr/bin:/bin"}, tmp.path());
    close(open(ready.c_str(), O_WRONLY | O_CREAT, 0600));
    pause();
  });
  EXPECT_EQ(entries_in(tmp.path()), "");
}

}  // namespace
}  // namespace host::interpreter
