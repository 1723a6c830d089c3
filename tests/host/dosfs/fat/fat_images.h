#pragma once
// Disk images made by the system's own FAT tools (dosfstools, mtools), and
// what those tools read back from them: the oracles the driver is held to.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace host::dosfs::fat::testing {

// The output and exit status of a shell command.
struct Run {
  int status = -1;
  std::string out;
};
Run sh(const std::string& command);
std::string shell_quoted(const std::string& s);

// A private directory removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

enum class ImageKind { Floppy1440, Floppy360, HardDisk };
const char* kind_name(ImageKind kind);

// An empty image of that kind at path, labelled "TESTDISK"; the mtools image
// argument that names its file system ("f.img" or "hd.img@@32256").
std::string make_image(ImageKind kind, const std::string& path);

// An MBR with one partition of that type from sector 63 to the end of the file.
void write_mbr(const std::string& path, uint32_t total_sectors, uint8_t type);

// A few files as a DOS collection holds them: a long name, hidden, system
// and read-only files, a subdirectory.
void fill_sample(const std::string& mimage, const std::string& scratch);

// One entry as mtools shows it.
struct ToolEntry {
  uint32_t size = 0;
  bool dir = false;
  std::string stamp;      // "2026-12-30 20:20"
  std::string attrs;      // the letters of mattrib: "A", "HR", ...
  std::string long_name;  // empty when none
  bool operator==(const ToolEntry&) const = default;
};
void PrintTo(const ToolEntry& e, std::ostream* os);
// The entries of a directory ("::/GAMES"), by short name; "." and ".." too.
std::map<std::string, ToolEntry> tool_listing(const std::string& mimage, const std::string& dir);
// Bytes free, as mdir reports them.
uint64_t tool_free_bytes(const std::string& mimage);
// Whether fsck.fat -n finds nothing to mend; its report otherwise.
bool fsck_clean(const std::string& image_file, std::string* report = nullptr);

}  // namespace host::dosfs::fat::testing
