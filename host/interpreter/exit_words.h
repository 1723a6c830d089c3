#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/common/private_directory.h"

namespace host::interpreter {

// Makes the words EXIT and Exit, which the shell screen tells the user to
// type, leave an interactive shell. Only through what the shell reads at its
// start, never through the user's files: exported functions for bash, a
// generated ENV file for the POSIX shells (which then reads the user's own
// ENV file, and leaves ENV as it was). Other shells get the environment as it is.
class ExitWords {
 public:
  // shell: the path of the shell about to start; environment: what it would
  // inherit; temp_dir: where the POSIX shells' file goes (/tmp when empty, or
  // when it is no plain path that the file could be named by).
  ExitWords(const std::string& shell, std::vector<std::string> environment, std::string temp_dir = {});
  ~ExitWords();  // removes the generated file and its private directory
  ExitWords(const ExitWords&) = delete;
  ExitWords& operator=(const ExitWords&) = delete;

  const std::vector<std::string>& environment() const { return environment_; }

 private:
  void export_functions();
  void write_env_file();
  std::vector<std::string> environment_;
  std::string temp_dir_;
  std::unique_ptr<common::PrivateDirectory> dir_;  // the ENV file's, for the POSIX shells
};

// This process's environment, as NAME=value entries.
std::vector<std::string> process_environment();

}  // namespace host::interpreter
