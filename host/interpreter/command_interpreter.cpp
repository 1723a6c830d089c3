// The command interpreter behind run_command. Nothing here goes through a
// host shell: a line's words are only ever file names and arguments.
#include "host/interpreter/command_interpreter.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/path_search.h"
#include "host/common/words.h"
#include "host/interpreter/batch_session.h"
#include "host/interpreter/child_process.h"
#include "host/interpreter/copy_command.h"
#include "host/interpreter/dosbox.h"
#include "host/interpreter/exit_words.h"
#include "host/interpreter/messages.h"
#include "host/interpreter/program_kind.h"

namespace host::interpreter {
namespace {

constexpr size_t kLineMax = 123;       // what DOS passes to its interpreter
constexpr int kBatchDepth = 8;         // batch files naming batch files
constexpr long kBatchBytesMax = 1 << 20;
constexpr const char* kNotFromArchive = "Cannot execute a host program from an archive\n";
constexpr const char* kNotFromImage = "Cannot execute a host program from a disk image\n";

using common::ascii_upper;
using common::is_blank;

// Whether line starts with word (upper case) followed by a blank or its end.
bool starts_with_word(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (ascii_upper(line[i]) != word[i]) return false;
  return line.size() == word.size() || is_blank(line[word.size()]);
}

// The extension of the last part of a DOS path, upper-cased; empty when none.
std::string extension_of(const std::string& name) {
  size_t part = name.find_last_of("\\/:");
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (part != std::string::npos && dot < part)) return {};
  return ascii_upper(std::string_view(name).substr(dot + 1));
}

// A DOS-looking interpreter setting (drive or backslash) names a file on our drives.
bool dos_style(const std::string& s) {
  return s.find('\\') != std::string::npos || (s.size() >= 2 && s[1] == ':');
}

}  // namespace

CommandInterpreter::CommandInterpreter(DosFs& dos, HostPaths& paths, const Settings& settings)
    : dos_(dos), paths_(paths), settings_(settings) {}

int CommandInterpreter::run(std::string_view line, InterpreterSession& session) {
  if (line.size() > kLineMax) return -1;
  if (line.empty()) return run_shell(session);
  const int status = run_line(line, session, 0);
  // One sync for all the files a batch file's run wrote.
  written_.sync();
  return status;
}

int CommandInterpreter::run_line(std::string_view line, InterpreterSession& session, int depth) {
  if (line.size() >= 5 && ascii_upper(line.substr(0, 4)) == "COPY" && line[4] == ' ')
    return copy_command(dos_, paths_, line.substr(5), session, &written_);
  return run_program(line, session, depth);
}

int CommandInterpreter::run_shell(InterpreterSession& session) {
  for (const std::string& setting : {settings_.comspec, settings_.shell, std::string("/bin/sh")}) {
    if (setting.empty()) continue;
    std::string path = dos_style(setting) ? paths_.host_path(setting.c_str()) : common::find_on_path(setting);
    if (!common::executable_file(path)) continue;
    ExitWords words(path, process_environment(), settings_.temp_dir);
    ChildSetup setup;
    setup.environment = &words.environment();
    setup.terminal = child_terminal_;
    ChildResult r = run_child(path, {path}, paths_.host_cwd(), session, setup);
    if (r.started) return r.status;
  }
  return -1;
}

int CommandInterpreter::run_program(std::string_view line, InterpreterSession& session, int depth) {
  const std::vector<std::string_view> split = common::split_words(line);
  std::vector<std::string> words(split.begin(), split.end());
  if (words.empty()) return 0;
  const std::string name = words[0];
  std::string ext = extension_of(name);
  std::string host;
  if (ext.empty()) {
    // As DOS searches: the same name with each extension it can run.
    for (const char* e : {".COM", ".EXE", ".BAT"}) {
      host = paths_.host_path((name + e).c_str());
      struct stat st;
      if (!host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ext = e + 1;
        break;
      }
      host.clear();
    }
  } else if (ext == "COM" || ext == "EXE" || ext == "BAT") {
    host = paths_.host_path(name.c_str());
  }
  if (host.empty() && (ext == "COM" || ext == "EXE" || ext.empty())) {
    if (const int r = run_from_volume(name, ext, words, session); r != kNotOnVolume) return r;
  }
  if (!host.empty() && ext == "BAT") return run_batch(host, session, depth);
  const ProgramKind kind = host.empty() ? ProgramKind::None : program_kind(host, ext);
  if (kind == ProgramKind::Dos && !dosbox_command_setting(settings_).empty()) {
    const std::string dos_name = extension_of(name).empty() ? name + "." + ext : name;
    return run_in_dosbox(dos_, paths_, host, dos_name, {words.begin() + 1, words.end()}, session, settings_);
  }
  if (kind == ProgramKind::None || !common::executable_file(host)) {
    session.print(kBadCommand);
    return -1;
  }
  words[0] = host;
  ChildSetup setup;
  setup.terminal = child_terminal_;
  ChildResult r = run_child(host, words, paths_.host_cwd(), session, setup);
  if (!r.started) {
    session.print(kBadCommand);
    return -1;
  }
  return r.status;
}

// A program inside an archive or on a CD image has no host file: a DOS
// program runs in DOSBox over the image or the archive unpacked; a host
// program cannot be started from there.
int CommandInterpreter::run_from_volume(const std::string& name, std::string& ext, const std::vector<std::string>& words,
                                        InterpreterSession& session) {
  std::string dos_name = name, found_ext = ext;
  const char* tried[] = {".COM", ".EXE"};
  bool found = false;
  for (const char* e : tried) {
    const std::string candidate = ext.empty() ? name + e : name;
    const int attr = dos_.get_attributes(candidate.c_str());
    if (attr >= 0 && !(attr & 0x10)) {
      dos_name = candidate;
      if (ext.empty()) found_ext = e + 1;
      found = true;
      break;
    }
    if (!ext.empty()) break;
  }
  const int letter = name.size() >= 2 && name[1] == ':' ? ascii_upper(name[0]) - 'A' : dos_.get_drive();
  std::string file;
  const DriveKind kind = paths_.drive_kind(letter, file);
  if (!found || kind == DriveKind::Directory || kind == DriveKind::None) return kNotOnVolume;
  ext = found_ext;
  char head[4];
  int n = 0;
  if (const int h = dos_.open(dos_name.c_str(), StreamMode::ReadBinary); h >= 0) {
    n = std::max(0, dos_.read_block(h, head, sizeof head));
    dos_.close(h);
  }
  if (program_kind_of(std::string_view(head, size_t(n)), ext) != ProgramKind::Dos) {
    const bool disk = kind == DriveKind::FloppyImage || kind == DriveKind::HardDiskImage;
    session.print(disk ? kNotFromImage : kNotFromArchive);
    session.hold_message();
    return -1;
  }
  if (dosbox_command_setting(settings_).empty()) {
    session.print(kNeedsDosbox);
    return -1;
  }
  return run_in_dosbox(dos_, paths_, "", dos_name, {words.begin() + 1, words.end()}, session, settings_);
}

// A batch file is DOS's, not a shell script: each of its lines is a command
// line for this interpreter. ECHO, REM and labels are understood; variables,
// GOTO, IF and FOR are not, and such lines get the message any unknown
// command gets.
int CommandInterpreter::run_batch(const std::string& host_file, InterpreterSession& outer, int depth) {
  if (depth >= kBatchDepth) return -1;
  FILE* f = fopen(host_file.c_str(), "rb");
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(f);
    f = nullptr;
  }
  if (!f) {
    outer.print(kBadCommand);
    return -1;
  }
  BatchSession session(outer, child_terminal_);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && long(text.size()) < kBatchBytesMax) text.append(buf, n);
  fclose(f);

  int status = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + i, end - i);
    i = end + 1;
    size_t cut = line.find_first_of("\r\x1A");  // CR of CR LF; Ctrl-Z ends a DOS text file
    if (cut != std::string_view::npos) line = line.substr(0, cut);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '@') line.remove_prefix(1);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == ':' || starts_with_word(line, "REM")) continue;
    if (line.size() > kLineMax) continue;
    const bool echo_dot = line.size() >= 5 && starts_with_word(line.substr(0, 4), "ECHO") && line[4] == '.';
    if (echo_dot || starts_with_word(line, "ECHO")) {
      std::string rest(line.substr(line.size() < 5 ? line.size() : 5));
      std::string word;
      for (char c : rest)
        if (!is_blank(c)) word += ascii_upper(c);
      if (echo_dot || (!word.empty() && word != "OFF" && word != "ON")) session.print(rest + "\n");
      continue;
    }
    status = run_line(line, session, depth + 1);
    if (status == 128 + SIGINT) break;  // Ctrl-C ends the whole batch, not only its program
  }
  return status;
}

}  // namespace host::interpreter
