// DOS programs in DOSBox, on the same drives, from the same directory.
#include "host/interpreter/dosbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/path_search.h"
#include "host/common/private_directory.h"
#include "host/common/words.h"
#include "host/dosfs/dos_names.h"
#include "host/interpreter/child_process.h"
#include "host/interpreter/messages.h"

namespace host::interpreter {
namespace {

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

}  // namespace

bool plain_dos_name(const std::string& host_name) {
  for (char c : host_name)
    if (uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7f) return false;
  std::string valid;
  return dosfs::valid_new_name(host_name, valid) && valid == host_name;
}

bool dosbox_config(const DosboxRun& run, std::string& text, std::string& error) {
  std::string out =
      "[sdl]\n"
      "fullscreen=false\n"
      "[autoexec]\n"
      "@ECHO OFF\n";
  std::string s;
  for (const DosboxMount& m : run.mounts) {
    if (m.host_dir.find('"') != std::string::npos || !autoexec_text(m.host_dir, s)) {
      error = "Cannot mount " + m.host_dir + " in DOSBox\n";
      return false;
    }
    if (m.cd_image) {
      out += std::string("IMGMOUNT ") + m.letter + " \"" + s + "\" -t iso\n";
      continue;
    }
    if (s.empty() || s.back() != '/') s += '/';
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
  if (!autoexec_text(run.program, line)) {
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
  out += line + "\nEXIT\n";
  text = out;
  return true;
}

bool plan_dosbox_run(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                     const std::vector<std::string>& args, const std::string& link_dir, DosboxRun& run,
                     std::string& error) {
  run = DosboxRun{};
  run.args = args;
  bool used[26] = {};
  std::string roots[26];
  for (char l = 'A'; l <= 'Z'; ++l) {
    const std::string root = paths.host_path((std::string(1, l) + ":\\").c_str());
    if (root.empty()) continue;
    used[l - 'A'] = true;
    roots[l - 'A'] = root;
    if (l != 'Z') run.mounts.push_back({l, root});  // Z: is DOSBox's own
  }
  mount_cd_images(paths, run, used);
  // Extra letters come after the usual disk letters, never A: and B: (floppies).
  auto spare = [&](const std::string& host_dir, char& letter) {
    for (char l = 'D'; l <= 'Y'; ++l)
      if (!used[l - 'A']) {
        used[l - 'A'] = true;
        run.mounts.push_back({l, host_dir});
        letter = l;
        return true;
      }
    error = "No drive letter is free for DOSBox\n";
    return false;
  };

  const int drive = dos.get_drive();
  char cwd[4096];
  if (drive < 0 || drive >= 26 || dos.get_cwd(cwd, sizeof cwd) != 0) {
    error = kBadCommand;
    return false;
  }
  const std::string host_cwd = paths.host_cwd();
  const std::string dos_dir = cwd + 2;
  // The directory is the same in DOSBox only when every host name on the way
  // reads the same in both views.
  bool cwd_plain = drive != 'Z' - 'A' && !roots[drive].empty();
  if (cwd_plain) {
    const std::string& root = roots[drive];
    std::string below = host_cwd.size() >= root.size() ? host_cwd.substr(root == "/" ? 0 : root.size()) : "";
    const auto h = common::split_parts(below, '/'), d = common::split_parts(dos_dir, '\\');
    cwd_plain = h.size() == d.size();
    for (size_t i = 0; cwd_plain && i < h.size(); ++i)
      cwd_plain = plain_dos_name(std::string(h[i])) && common::ascii_upper(h[i]) == d[i];
  }
  if (cwd_plain) {
    run.drive = char('A' + drive);
    run.dir = dos_dir.empty() ? "\\" : dos_dir;
  } else {
    if (!spare(host_cwd, run.drive)) return false;
    run.dir = "\\";
  }

  const size_t slash = host_file.rfind('/');
  const std::string prog_dir = slash == 0 ? "/" : host_file.substr(0, slash);
  const std::string prog_name = host_file.substr(slash + 1);
  const size_t part = dos_name.find_last_of("\\/:");
  const std::string given = common::ascii_upper(part == std::string::npos ? dos_name : dos_name.substr(part + 1));
  char letter;
  if (!plain_dos_name(prog_name) || common::ascii_upper(prog_name) != given) {
    // Started by our short name, which DOSBox might give to another file or none.
    std::string link = given;
    if (!plain_dos_name(link)) {
      const size_t dot = given.rfind('.');
      link = "PROGRAM" + (dot == std::string::npos ? std::string() : given.substr(dot));
    }
    std::error_code ec;
    std::filesystem::create_directory(link_dir, ec);
    if (symlink(host_file.c_str(), (link_dir + "/" + link).c_str()) != 0 || !spare(link_dir, letter)) {
      if (error.empty()) error = kBadCommand;
      return false;
    }
    run.program = std::string(1, letter) + ":\\" + link;
  } else if (prog_dir == host_cwd) {
    run.program = given;
  } else {
    if (!spare(prog_dir, letter)) return false;
    run.program = std::string(1, letter) + ":\\" + given;
  }
  return true;
}

std::string dosbox_command_setting(const Settings& settings) {
  if (settings.dosbox.empty()) return "dosbox";
  if (settings.dosbox == "off") return {};
  return settings.dosbox;
}

int run_in_dosbox(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                  const std::vector<std::string>& args, InterpreterSession& session, const Settings& settings) {
  // The user's own choice is searched as a shell would; ours only in absolute
  // directories, never in the one being browsed.
  const std::string command = common::find_on_path(
      dosbox_command_setting(settings), settings.dosbox.empty() ? common::PathDirs::AbsoluteOnly : common::PathDirs::Any);
  if (!common::executable_file(command) || !display_available(settings)) {
    session.print(kNeedsDosbox);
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
  int status = -1;
  const bool planned = host_file.empty()
                           ? plan_volume_run(dos, paths, dos_name, args, dir + "/unpacked", run, error)
                           : plan_dosbox_run(dos, paths, host_file, dos_name, args, dir + "/link", run, error);
  if (!planned || !dosbox_config(run, config, error)) {
    session.print(error);
  } else {
    const std::string conf = dir + "/dosbox.conf", log = dir + "/dosbox.log";
    std::ofstream(conf, std::ios::binary) << config;
    // -conf alone: DOSBox then reads no settings of the user's and writes none.
    ChildResult r = run_child(command, {command, "-conf", conf}, paths.host_cwd(), session,
                              ChildSetup{log, display_environment(settings)});
    if (!r.started || read_text(log).find("Exit to error:") != std::string::npos) {
      session.print(kNeedsDosbox);
    } else {
      status = r.status;
    }
  }
  return status;
}

}  // namespace host::interpreter
