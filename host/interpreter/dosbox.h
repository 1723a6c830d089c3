#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"
#include "host/api/interpreter.h"
#include "host/api/settings.h"
#include "host/interpreter/messages.h"

namespace host::interpreter {

// What the user reads when a DOS program cannot be started in an emulator.
inline constexpr const char* kNeedsDosbox = "This program requires DOSBox (apt-get install dosbox)\n";
inline constexpr const char* kNeedsDisplay = "This program requires a display for DOSBox\n";
inline constexpr const char* kDosboxFailed = "DOSBox could not start this program\n";
inline constexpr const char* kPathTooLong = "Path too long for DOSBox\n";
inline constexpr const char* kNoFreeLetter = "No drive letter is free for DOSBox\n";

// The limits DOSBox 0.74 was seen to keep: a longer mount path overflows a
// buffer of its own, a longer autoexec (its lines counted with CR LF) aborts
// it, a longer current directory is refused by its CD.
inline constexpr size_t kDosboxMountPathMax = 239;  // the host directory with its '/'
inline constexpr size_t kDosboxAutoexecMax = 4000;
inline constexpr size_t kDosboxDirMax = 72;

// One DOS drive letter over a host directory, or over a CD or disk image.
struct DosboxMount {
  char letter;
  std::string host_dir;  // the image's file, for a CD or disk
  bool cd_image = false;
  const char* disk_type = nullptr;  // a disk image: IMGMOUNT's "floppy" or "hdd"
};

// Everything one DOSBox session is told: its drives, where it starts and what it runs.
struct DosboxRun {
  std::vector<DosboxMount> mounts;
  char drive = 'C';               // the current drive
  std::string dir = "\\";         // its current directory
  std::string program;            // the file DOSBox starts, always with its drive: C:GAME.EXE, E:\GAME.EXE
  std::vector<std::string> args;
  bool pause = true;              // DOSBox's PAUSE after it, so that its output can be read
  std::string unmounted;          // the letters left out to keep within DOSBox's limits, "D: E:"
};

// Whether DOSBox's shell can read the program line only as that file: a
// drive, then plain DOS names between backslashes (a bare DEL.COM would be
// its own DEL, @GAME.COM a GAME.COM without echo, #GAME.COM a comment).
bool dosbox_program_safe(const std::string& program);

// The autoexec's size as DOSBox counts it against its limit.
size_t autoexec_size(const std::string& config);

// The generated configuration: our own settings and an autoexec that mounts,
// changes to the directory, runs the program and leaves. False, with a reason
// in error, where a path or argument cannot be written into it safely.
bool dosbox_config(const DosboxRun& run, std::string& text, std::string& error);

// Whether host_cwd, below the drive's root, is the DOS directory dos_dir in
// DOSBox too: every host name on the way reads the same in both views, and
// DOSBox's CD takes its length.
bool same_dir_in_dosbox(const std::string& root, const std::string& host_cwd, const std::string& dos_dir);

// Whether a host name is seen under the same name by every DOS view: a plain
// ASCII 8.3 name, which only upper case changes.
bool plain_dos_name(const std::string& host_name);

// How the program at host_file, which the command line named dos_name, runs
// with the drives of dos. Where DOSBox might name a long host name otherwise
// than we do, the directory in question is mounted at a spare letter; where the
// program's own host name is long, a link under our short name is made in
// link_dir (a private directory) and mounted too.
bool plan_dosbox_run(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                     const std::vector<std::string>& args, const std::string& link_dir, DosboxRun& run,
                     std::string& error);

// run.mounts from all, within DOSBox's limits: the current drive's and the
// program's first (false with error when they do not fit), then the rest in
// letter order while they fit; what does not is named in run.unmounted.
// run.drive and run.program are set already.
bool fit_mounts(const std::vector<DosboxMount>& all, DosboxRun& run, std::string& error);

// Every drive that is a CD image, or a floppy or hard-disk image, mounted as
// one at its letter (marked used).
void mount_cd_images(HostPaths& paths, DosboxRun& run, bool used[26]);

// A disk image whose file is write-protected is handed over as a copy in dir
// (DOSBox run as root would write into it): the mounts then name the copies.
bool copy_protected_images(DosboxRun& run, const std::string& dir, std::string& error);

// For a program on a drive that is an archive or a CD image (no host file):
// the drives of plan_dosbox_run's kind, every CD image mounted as one at its
// letter, and the program's archive unpacked into unpack_dir (under our DOS
// names, nothing outside it, within a cap) and mounted at its letter.
bool plan_volume_run(DosFs& dos, HostPaths& paths, const std::string& dos_name, const std::vector<std::string>& args,
                     const std::string& unpack_dir, DosboxRun& run, std::string& error);

// The emulator's command the settings name ("dosbox" when none); empty for "off".
std::string dosbox_command_setting(const Settings& settings);
// False when the settings say "off": no PAUSE after the program.
bool dosbox_pause_setting(const Settings& settings);

// Runs a DOS program in DOSBox, in DOSBox's window: the program's screen
// keeps one line saying so meanwhile. Prints why where it cannot run. The
// result is what the emulator returned, -1 when it did not run.
// An empty host_file: the program is on an archive or CD drive (plan_volume_run).
int run_in_dosbox(DosFs& dos, HostPaths& paths, const std::string& host_file, const std::string& dos_name,
                  const std::vector<std::string>& args, InterpreterSession& session, const Settings& settings);

}  // namespace host::interpreter
