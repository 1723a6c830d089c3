// EXIT and Exit for the interactive shell of F10.
#include "host/interpreter/exit_words.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/private_directory.h"

extern char** environ;

namespace host::interpreter {
namespace {

enum class Kind { None, Bash, Posix };

// Shells by the name they are started as; "sh" may be bash, which reads ENV in that role too.
struct ShellName {
  const char* name;
  Kind kind;
};
constexpr ShellName kShells[] = {
    {"bash", Kind::Bash}, {"sh", Kind::Posix},   {"dash", Kind::Posix}, {"ash", Kind::Posix},
    {"ksh", Kind::Posix}, {"mksh", Kind::Posix}, {"posh", Kind::Posix},
};

Kind kind_of(const std::string& shell) {
  size_t slash = shell.rfind('/');
  std::string name = slash == std::string::npos ? shell : shell.substr(slash + 1);
  for (const ShellName& s : kShells)
    if (name == s.name) return s.kind;
  return Kind::None;
}

constexpr const char* kWords[] = {"EXIT", "Exit"};

// Sourced by the shell before anything else; it carries no text of the
// user's, who reaches it only through KOB_USER_ENV.
constexpr const char kEnvFile[] =
    "# Written by KOB for the shell it starts; removed when that shell ends.\n"
    "EXIT() { exit \"$@\"; }\n"
    "Exit() { exit \"$@\"; }\n"
    "if [ \"${KOB_USER_ENV+set}\" = set ]; then\n"
    "  ENV=$KOB_USER_ENV\n"
    "  unset KOB_USER_ENV\n"
    "  eval \"kob_user_env=\\\"$ENV\\\"\"\n"  // expanded as the shell itself expands ENV
    "  if [ -r \"$kob_user_env\" ]; then . \"$kob_user_env\"; fi\n"
    "  unset kob_user_env\n"
    "else\n"
    "  unset ENV\n"
    "fi\n";

// The shell expands ENV's value: the directory must hold nothing it would expand.
bool plain_path(const char* s) {
  if (!s || s[0] != '/') return false;
  for (; *s; ++s)
    if (!strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-", *s)) return false;
  return true;
}

// Removes every NAME= entry from env; says whether there was one, and gives its value.
bool take(std::vector<std::string>& env, const std::string& name, std::string* value) {
  const std::string prefix = name + "=";
  bool found = false;
  for (auto it = env.begin(); it != env.end();) {
    if (it->compare(0, prefix.size(), prefix) == 0) {
      if (value) *value = it->substr(prefix.size());
      found = true;
      it = env.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

}  // namespace

std::vector<std::string> process_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

ExitWords::ExitWords(const std::string& shell, std::vector<std::string> environment, std::string temp_dir)
    : environment_(std::move(environment)), temp_dir_(std::move(temp_dir)) {
  switch (kind_of(shell)) {
    case Kind::Bash: export_functions(); break;
    case Kind::Posix: write_env_file(); break;
    case Kind::None: break;
  }
}

ExitWords::~ExitWords() = default;

void ExitWords::export_functions() {
  for (const char* word : kWords) {
    const std::string name = std::string("BASH_FUNC_") + word + "%%";
    bool users_own = false;
    for (const std::string& e : environment_) users_own |= e.compare(0, name.size() + 1, name + "=") == 0;
    if (!users_own) environment_.push_back(name + "=() {  exit \"$@\"\n}");
  }
}

void ExitWords::write_env_file() {
  dir_ = std::make_unique<common::PrivateDirectory>("kob-shell-", plain_path(temp_dir_.c_str()) ? temp_dir_ : "/tmp");
  if (dir_->path().empty()) return;  // the shell then runs without the words
  const std::string file = dir_->path() + "/env";
  FILE* f = fopen(file.c_str(), "wx");
  if (!f) return;
  bool written = fputs(kEnvFile, f) >= 0;
  if (fclose(f) != 0 || !written) return;

  std::string users;
  bool had = take(environment_, "ENV", &users);
  take(environment_, "KOB_USER_ENV", nullptr);
  environment_.push_back("ENV=" + file);
  if (had) environment_.push_back("KOB_USER_ENV=" + users);
}

}  // namespace host::interpreter
