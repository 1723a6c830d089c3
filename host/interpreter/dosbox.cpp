// DOS programs in DOSBox, on the same drives, from the same directory.
#include "host/interpreter/dosbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/path_search.h"
#include "host/common/private_directory.h"
#include "host/common/unique_fd.h"
#include "host/common/words.h"
#include "host/common/write_all.h"
#include "host/dosfs/dos_names.h"
#include "host/interpreter/child_process.h"
#include "host/interpreter/messages.h"

namespace host::interpreter {
namespace {

using common::ascii_upper;

// Text for an autoexec line: a control character (CR, LF above all) would
// start a line of its own, so it is refused; "%" is doubled so that the
// batch reading of autoexec expands nothing.
bool autoexec_text(const std::string& s, std::string& out) {
  out.clear();
  for (char c : s) {
    if (uint8_t(c) < 0x20 || c == 0x7f) return false;
    out += c;
    if (c == '%') out += c;
  }
  return true;
}

// A host directory as a MOUNT line's path, with the '/' DOSBox wants.
bool mount_text(const std::string& host_dir, std::string& out) {
  if (host_dir.find('"') != std::string::npos || !autoexec_text(host_dir, out)) return false;
  if (out.empty() || out.back() != '/') out += '/';
  return true;
}

bool mount_fits(const std::string& host_dir) {
  std::string s;
  return mount_text(host_dir, s) && host_dir.size() + (host_dir.empty() || host_dir.back() != '/') <=
                                        kDosboxMountPathMax;
}

// DOSBox opens a window of its own: without a display it has nowhere to go.
bool display_available(const Settings& s) {
  return !s.video_driver.empty() || !s.x11_display.empty() || !s.wayland_display.empty();
}

// Left to choose, SDL falls back to drawing in the terminal, which is ours.
std::vector<std::string> display_environment(const Settings& s) {
  if (!s.video_driver.empty()) return {"SDL_VIDEODRIVER=" + s.video_driver};
  return {!s.x11_display.empty() ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=wayland"};
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The letters of one run: the drives' own, and spare ones for directories
// DOSBox must see under a letter of their own.
struct Letters {
  std::string roots[26];     // the host directory of each drive letter we have
  bool used[26] = {};
  std::vector<DosboxMount> spares;
  std::vector<DosboxMount> images;  // drives over CD images, which DOSBox mounts itself

  // Extra letters come after the usual disk letters, never A: and B: (floppies).
  bool spare(const std::string& host_dir, char& letter, std::string& error) {
    for (char l = 'D'; l <= 'Y'; ++l)
      if (!used[l - 'A']) {
        used[l - 'A'] = true;
        spares.push_back({l, host_dir});
        letter = l;
        return true;
      }
    error = kNoFreeLetter;
    return false;
  }
};

Letters drive_letters(HostPaths& paths) {
  Letters letters;
  for (char l = 'A'; l <= 'Z'; ++l) {
    const std::string root = paths.host_path((std::string(1, l) + ":\\").c_str());
    if (root.empty()) continue;
    letters.used[l - 'A'] = true;
    letters.roots[l - 'A'] = root;
  }
  DosboxRun images;
  mount_cd_images(paths, images, letters.used);
  letters.images = images.mounts;
  return letters;
}

}  // namespace

bool same_dir_in_dosbox(const std::string& root, const std::string& host_cwd, const std::string& dos_dir) {
  if (root.empty() || dos_dir.size() > kDosboxDirMax) return false;
  std::string below = host_cwd.size() >= root.size() ? host_cwd.substr(root == "/" ? 0 : root.size()) : "";
  const auto h = common::split_parts(below, '/'), d = common::split_parts(dos_dir, '\\');
  if (h.size() != d.size()) return false;
  for (size_t i = 0; i < h.size(); ++i)
    if (!plain_dos_name(std::string(h[i])) || ascii_upper(h[i]) != d[i]) return false;
  return true;
}

namespace {

// Where DOSBox starts: our drive and directory, or a spare letter over the
// host directory where DOSBox would name it otherwise.
bool place_current_dir(DosFs& dos, HostPaths& paths, Letters& letters, DosboxRun& run, std::string& error) {
  const int drive = dos.get_drive();
  char cwd[4096];
  if (drive < 0 || drive >= 26 || dos.get_cwd(cwd, sizeof cwd) != 0) {
    error = kBadCommand;
    return false;
  }
  const std::string dos_dir = cwd + 2;
  const std::string host_cwd = paths.host_cwd();
  if (drive != 'Z' - 'A' && same_dir_in_dosbox(letters.roots[drive], host_cwd, dos_dir)) {
    run.drive = char('A' + drive);
    run.dir = dos_dir.empty() ? "\\" : dos_dir;
    return true;
  }
  run.dir = "\\";
  return letters.spare(host_cwd, run.drive, error);
}

// The program line: the program's own file, always with its drive in front.
bool place_program(const std::string& host_file, const std::string& dos_name, const std::string& host_cwd,
                   const std::string& link_dir, Letters& letters, DosboxRun& run, std::string& error) {
  const size_t slash = host_file.rfind('/');
  const std::string prog_dir = slash == 0 ? "/" : host_file.substr(0, slash);
  const std::string prog_name = host_file.substr(slash + 1);
  const size_t part = dos_name.find_last_of("\\/:");
  const std::string given = ascii_upper(part == std::string::npos ? dos_name : dos_name.substr(part + 1));
  char letter;
  if (!plain_dos_name(prog_name) || ascii_upper(prog_name) != given) {
    // Started by our short name, which DOSBox might give to another file or none.
    std::string link = given;
    if (!plain_dos_name(link)) {
      const size_t dot = given.rfind('.');
      link = "PROGRAM" + (dot == std::string::npos ? std::string() : given.substr(dot));
    }
    std::error_code ec;
    std::filesystem::create_directory(link_dir, ec);
    if (symlink(host_file.c_str(), (link_dir + "/" + link).c_str()) != 0 || !letters.spare(link_dir, letter, error)) {
      if (error.empty()) error = kBadCommand;
      return false;
    }
    run.program = std::string(1, letter) + ":\\" + link;
  } else if (prog_dir == host_cwd) {
    run.program = std::string(1, run.drive) + ":" + given;
  } else {
    if (!letters.spare(prog_dir, letter, error)) return false;
    run.program = std::string(1, letter) + ":\\" + given;
  }
  return true;
}

// Every drive of ours and every spare letter, fitted to DOSBox's limits. Z:
// is DOSBox's own.
bool choose_mounts(const Letters& letters, DosboxRun& run, std::string& error) {
  std::vector<DosboxMount> all = letters.spares;
  all.insert(all.end(), letters.images.begin(), letters.images.end());
  for (char l = 'A'; l < 'Z'; ++l)
    if (!letters.roots[l - 'A'].empty()) all.push_back({l, letters.roots[l - 'A']});
  return fit_mounts(all, run, error);
}

}  // namespace

bool fit_mounts(const std::vector<DosboxMount>& all, DosboxRun& run, std::string& error) {
  const char program_drive = run.program.empty() ? run.drive : run.program[0];
  auto needed = [&](char l) { return l == run.drive || l == program_drive; };
  run.mounts.clear();
  for (const DosboxMount& m : all) {
    if (!needed(m.letter)) continue;
    if (!mount_fits(m.host_dir)) {
      error = kPathTooLong;
      return false;
    }
    run.mounts.push_back(m);
  }
  std::string config, ignored;
  if (dosbox_config(run, config, ignored) && autoexec_size(config) > kDosboxAutoexecMax) {
    error = kPathTooLong;
    return false;
  }
  std::vector<char> left_out;
  for (const DosboxMount& m : all) {
    if (needed(m.letter)) continue;
    run.mounts.push_back(m);
    if (mount_fits(m.host_dir) &&
        (!dosbox_config(run, config, ignored) || autoexec_size(config) <= kDosboxAutoexecMax))
      continue;
    run.mounts.pop_back();
    left_out.push_back(m.letter);
  }
  std::sort(run.mounts.begin(), run.mounts.end(),
            [](const DosboxMount& a, const DosboxMount& b) { return a.letter < b.letter; });
  std::sort(left_out.begin(), left_out.end());
  run.unmounted.clear();
  for (char l : left_out) run.unmounted += std::string(run.unmounted.empty() ? "" : " ") + l + ":";
  return true;
}

bool plain_dos_name(const std::string& host_name) {
  for (char c : host_name)
    if (uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7f) return false;
  std::string valid;
  return dosfs::valid_new_name(host_name, valid) && valid == host_name;
}

bool dosbox_program_safe(const std::string& program) {
  if (program.size() < 3 || program[0] < 'A' || program[0] > 'Y' || program[1] != ':') return false;
  if (ascii_upper(program) != program) return false;
  const std::string_view path = std::string_view(program).substr(program[2] == '\\' ? 3 : 2);
  const auto parts = common::split_parts(path, '\\');
  if (parts.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos)
    return false;
  for (std::string_view part : parts)
    if (!plain_dos_name(std::string(part))) return false;
  return true;
}

size_t autoexec_size(const std::string& config) {
  const size_t at = config.find("[autoexec]\n");
  if (at == std::string::npos) return 0;
  const std::string_view body = std::string_view(config).substr(at + 11);
  return body.size() + size_t(std::count(body.begin(), body.end(), '\n'));
}

bool dosbox_config(const DosboxRun& run, std::string& text, std::string& error) {
  std::string out =
      "[sdl]\n"
      "fullscreen=false\n"
      "[autoexec]\n"
      "@ECHO OFF\n";
  std::string s;
  for (const DosboxMount& m : run.mounts) {
    const bool image = m.cd_image || m.disk_type;
    if (image ? m.host_dir.find('"') != std::string::npos || !autoexec_text(m.host_dir, s)
              : !mount_text(m.host_dir, s)) {
      error = "Cannot mount " + m.host_dir + " in DOSBox\n";
      return false;
    }
    if (!mount_fits(m.host_dir)) {
      error = kPathTooLong;
      return false;
    }
    if (image) {
      out += std::string("IMGMOUNT ") + m.letter + " \"" + s + "\" -t " + (m.cd_image ? "iso" : m.disk_type) + "\n";
      continue;
    }
    out += std::string("MOUNT ") + m.letter + " \"" + s + "\"\n";
  }
  out += std::string(1, run.drive) + ":\n";
  if (!autoexec_text(run.dir, s)) {
    error = kBadCommand;
    return false;
  }
  out += "CD " + (s.empty() ? std::string("\\") : s) + "\n";
  out += "CLS\n";
  std::string line;
  if (!dosbox_program_safe(run.program) || !autoexec_text(run.program, line)) {
    error = kBadCommand;
    return false;
  }
  for (const std::string& a : run.args) {
    if (!autoexec_text(a, s)) {
      error = kBadCommand;
      return false;
    }
    line += " " + s;
  }
  out += line + "\n";
  if (run.pause) out += "PAUSE\n";
  out += "EXIT\n";
  text = out;
  return true;
}

bool plan_dosbox_run(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                     const std::vector<std::string>& args, const std::string& link_dir, DosboxRun& run,
                     std::string& error) {
  run = DosboxRun{};
  run.args = args;
  Letters letters = drive_letters(paths);
  return place_current_dir(dos, paths, letters, run, error) &&
         place_program(host_file, dos_name, paths.host_cwd(), link_dir, letters, run, error) &&
         choose_mounts(letters, run, error);
}

std::string dosbox_command_setting(const Settings& settings) {
  if (settings.dosbox.empty()) return "dosbox";
  if (settings.dosbox == "off") return {};
  return settings.dosbox;
}

bool dosbox_pause_setting(const Settings& settings) { return settings.dosbox_pause != "off"; }

namespace {

// The user's own choice is searched as a shell would; ours only in absolute
// directories, never in the one being browsed.
std::string dosbox_command(const Settings& settings) {
  return common::find_on_path(dosbox_command_setting(settings),
                              settings.dosbox.empty() ? common::PathDirs::AbsoluteOnly : common::PathDirs::Any);
}

// The configuration whole, or false: DOSBox on a cut-off one would run
// another autoexec than ours.
bool write_config(const std::string& path, const std::string& config) {
  common::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  const bool whole = common::write_all(fd.get(), config.data(), config.size()) == config.size();
  return close(fd.release()) == 0 && whole;
}

// DOSBox in its own window; the program's screen says where it went.
int start_dosbox(const std::string& command, const std::string& conf, const std::string& dir, const std::string& cwd,
                 const std::string& dos_name, InterpreterSession& session, const Settings& settings) {
  const std::string log = dir + "/dosbox.log";
  session.print(ascii_upper(dos_name) + " runs in DOSBox's window\n");
  ChildSetup setup{log, display_environment(settings)};
  setup.own_window = true;
  // -conf alone: DOSBox then reads no settings of the user's and writes none.
  ChildResult r = run_child(command, {command, "-conf", conf}, cwd, session, setup);
  if (!r.started || read_text(log).find("Exit to error:") != std::string::npos) {
    session.print(kDosboxFailed);
    return -1;
  }
  return r.status;
}

}  // namespace

int run_in_dosbox(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                  const std::vector<std::string>& args, InterpreterSession& session, const Settings& settings) {
  const std::string command = dosbox_command(settings);
  if (!common::executable_file(command)) {
    session.print(kNeedsDosbox);
    return -1;
  }
  if (!display_available(settings)) {
    session.print(kNeedsDisplay);
    return -1;
  }
  const common::PrivateDirectory private_dir("kob-dosbox-", settings.temp_dir);
  const std::string& dir = private_dir.path();
  if (dir.empty()) {
    session.print("Cannot make a directory for DOSBox\n");
    return -1;
  }
  DosboxRun run;
  std::string config, error;
  // An empty host_file: the program is on an archive or a CD image.
  const bool planned = host_file.empty()
                           ? plan_volume_run(dos, paths, dos_name, args, dir + "/unpacked", run, error)
                           : plan_dosbox_run(dos, paths, host_file, dos_name, args, dir + "/link", run, error);
  if (!planned) {
    session.print(error);
    return -1;
  }
  run.pause = dosbox_pause_setting(settings);  // the plan measured the autoexec with it
  if (!copy_protected_images(run, dir, error) || !dosbox_config(run, config, error)) {
    session.print(error);
    return -1;
  }
  if (autoexec_size(config) > kDosboxAutoexecMax) {
    session.print(kPathTooLong);
    return -1;
  }
  const std::string conf = dir + "/dosbox.conf";
  if (!write_config(conf, config)) {
    session.print(kDosboxFailed);
    return -1;
  }
  if (!run.unmounted.empty()) session.print("Not mounted in DOSBox: " + run.unmounted + "\n");
  // Disk images are DOSBox's for the run: written back and let go of first, read again after.
  paths.lend_images(true);
  const int status = start_dosbox(command, conf, dir, paths.host_cwd(), dos_name, session, settings);
  paths.lend_images(false);
  if (status >= 0 && run.pause) session.key_awaited();
  return status;
}

}  // namespace host::interpreter
