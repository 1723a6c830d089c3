/*
 * Starts real shells on scripted input to check that the words EXIT and Exit leave them with the
 * status given, while the user's own ENV value, start-up file and functions still work. A test
 * builds an environment with user_env, gives it to ExitWords, and run_shell starts the shell with
 * the environment that comes back, returning exit status and standard output. The ExitWords object
 * has to outlive the shell run, because the file its ENV entry names is gone once the object is
 * destroyed.
 */
#include "host/interpreter/exit_words.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

struct ShellRun {
  int status = -1;
  std::string out;
};

// Runs the shell interactively (as F10 starts it) on the given input, with the environment of words.
ShellRun run_shell(const std::string& shell, const ExitWords& words, const std::string& input, TempDir& dir) {
  // Input comes from a file, so a shell that ignores the exit word still meets the end of its
  // input and stops, and waitpid below does not hang.
  const std::string in = dir.write("stdin", input), out = dir.path() + "/stdout";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);  // prompts and job-control notes
  std::vector<char*> argv{const_cast<char*>(shell.c_str()), const_cast<char*>("-i"), nullptr};
  std::vector<char*> envp;
  for (const std::string& e : words.environment()) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ShellRun r;
  pid_t pid;
  if (posix_spawn(&pid, shell.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status;
    waitpid(pid, &status, 0);
    // A shell killed by a signal gets -1, the same as one that never started, so neither can pass
    // for a real exit status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = dir.read("stdout");
  return r;
}

class ExitWordsTest : public ::testing::Test {
 protected:
  // A user's environment: a home of their own, so that no real start-up file is read.
  std::vector<std::string> user_env(std::vector<std::string> more = {}) {
    std::vector<std::string> env{"HOME=" + home.path(), "PATH=/usr/bin:/bin", "PS1=$ "};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  TempDir home, scratch;
};

TEST_F(ExitWordsTest, EitherWordLeavesBashAndDashWithItsStatus) {
  for (const char* shell : {"/bin/bash", "/bin/dash"}) {
    for (const char* word : {"EXIT", "Exit"}) {
      SCOPED_TRACE(std::string(shell) + " " + word);
      ExitWords words(shell, user_env());
      // "before" shows that the shell ran its input; the missing "after" shows that the word ended
      // it at once.
      ShellRun r = run_shell(shell, words, std::string("echo before\n") + word + " 7\necho after\n", scratch);
      EXPECT_EQ(r.status, 7);
      EXPECT_EQ(r.out, "before\n");
    }
  }
}

TEST_F(ExitWordsTest, DashStillReadsTheUsersEnvFileAndSeesTheirEnv) {
  home.write(".shrc", "users_own=yes\n");
  struct Case {
    std::vector<std::string> env;
    const char* seen;  // the line the shell prints
  };
  // The shell must show the ENV value the user set, not the generated one, and own=yes appears
  // only if the user's file was really read.
  const Case cases[] = {
      {{"ENV=" + home.path() + "/.shrc"}, "ENV=<home>/.shrc own=yes"},
      {{"ENV=$HOME/.shrc"}, "ENV=$HOME/.shrc own=yes"},  // expanded as the shell expands ENV
      {{}, "ENV=unset own="},
      {{"ENV=" + home.path() + "/missing"}, "ENV=<home>/missing own="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    ExitWords words("/bin/dash", user_env(c.env));
    ShellRun r = run_shell("/bin/dash", words, "echo \"ENV=${ENV-unset} own=$users_own\"\nExit 3\n", scratch);
    std::string seen = c.seen;
    if (size_t at = seen.find("<home>"); at != std::string::npos) seen.replace(at, 6, home.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, seen + "\n");
  }
}

TEST_F(ExitWordsTest, TheGeneratedFileGoesWithTheShell) {
  std::string file;
  {
    // The inner block ends the life of words, so the checks after it see what its destructor
    // leaves.
    ExitWords words("/bin/sh", user_env());
    for (const std::string& e : words.environment())
      if (e.rfind("ENV=", 0) == 0) file = e.substr(4);
    ASSERT_FALSE(file.empty());
    struct stat st;
    ASSERT_EQ(stat(file.substr(0, file.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // nobody else can put words into our shell
  }
  EXPECT_NE(access(file.c_str(), F_OK), 0);
  EXPECT_NE(access(file.substr(0, file.rfind('/')).c_str(), F_OK), 0);
}

TEST_F(ExitWordsTest, OtherShellsAndTheUsersOwnFunctionsAreLeftAlone) {
  const std::vector<std::string> own = user_env({"BASH_FUNC_Exit%%=() {  echo mine\n}"});
  EXPECT_EQ(ExitWords("/usr/bin/zsh", own).environment(), own);
  EXPECT_EQ(ExitWords("/usr/bin/fish", own).environment(), own);

  ExitWords words("/bin/bash", own);
  // Exit runs the user's function, which prints "mine" and returns; the shell then reads EXIT 4,
  // which still ends it.
  ShellRun r = run_shell("/bin/bash", words, "Exit\nEXIT 4\n", scratch);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "mine\n");
}

}  // namespace
}  // namespace host::interpreter
