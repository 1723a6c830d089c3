// Drives whose entries come from a volume: DOS paths resolved against its
// listings, and every operation handed to it.
#include <ctime>
#include <cstring>

#include "host/common/words.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

// The index of the drive a path falls on, or -1 when that drive has no volume or the letter is not
// A to Z. A path that is null, empty or without a colon means the current drive; "c:\x" gives 2.
int Drives::volume_drive_of(const char* dos) const {
  int d = current_;
  if (dos && dos[0] && dos[1] == ':') {
    const uint8_t l = dos_upper(uint8_t(dos[0]));
    if (l < 'A' || l > 'Z') return -1;
    d = l - 'A';
  }
  return drives_[d].volume ? d : -1;
}

// Looks up each component in the directory gathered so far. Only the last may be missing: the
// result is then still true, with exists false, so that a caller can create it. From GAMES,
// "..\DOOM\new.txt" drops GAMES, finds DOOM and ends as DOOM, NEW.TXT.
bool Drives::resolve_on_volume(const char* dos, VolumeTarget& out) {
  std::string_view s(dos ? dos : "");
  out = VolumeTarget{};
  out.drive = volume_drive_of(dos);
  if (out.drive < 0) return false;
  if (s.size() >= 2 && s[1] == ':') s.remove_prefix(2);
  Volume& v = *drives_[out.drive].volume;
  if (!s.empty() && (s[0] == '\\' || s[0] == '/'))
    out.named = true;
  else
    out.parts = drives_[out.drive].cwd;
  out.entry.attr = kDirectory;  // the root, or a directory reached by ".."
  // With no component, as in "C:", the loop is skipped and parts stays that drive's current
  // directory.
  const std::vector<std::string_view> comps = common::split_parts(s, "\\/");
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    out.named = true;
    out.typed = std::string(c);
    if (c == "." || c == "..") {
      if (c == ".." && !out.parts.empty()) out.parts.pop_back();
      if (out.parts.empty()) {
        out.entry = VolumeEntry{};
        out.entry.attr = kDirectory;
      } else {
        // The entry is looked up again in its parent, so that it still describes parts;
        // volume_find_first takes the stamp and id of "." from it.
        VolumePath up(out.parts.begin(), out.parts.end() - 1);
        if (!v.find(up, out.parts.back(), out.entry)) return false;
      }
      continue;
    }
    // A file met before the last component fails this test and ends the walk below, since nothing
    // can lie under it.
    if (v.find(out.parts, c, out.entry) && (i + 1 == comps.size() || (out.entry.attr & kDirectory))) {
      out.parts.push_back(out.entry.name);
      continue;
    }
    if (i + 1 != comps.size()) return false;
    // Upper-cased but not checked as a DOS name: callers that create it pass typed through
    // valid_new_name and replace this part.
    out.parts.push_back(dos_upper(c));
    out.exists = false;
  }
  return true;
}

// An existing entry of a volume, named by the path.
bool Drives::volume_entry(const char* dos, VolumeTarget& out) {
  // The root has no entry in a parent to rename, remove or mark, so it is refused here for these
  // callers.
  return resolve_on_volume(dos, out) && out.exists && out.named && !out.parts.empty();
}

// No drive letter and no leading backslash: GAMES and DOOM give "GAMES\DOOM", the root an empty
// string.
std::string Drives::volume_dir(int drive) const {
  std::string out;
  for (const std::string& part : drives_[drive].cwd) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

// Copies every match into a search slot first, so that the scan does not depend on later changes
// to the directory, then has find_next give the first.
int Drives::volume_find_first(int drive, const std::string& dir, std::string_view last, uint16_t mask,
                              FindRecord& rec) {
  Volume& v = *drives_[drive].volume;
  // Every scan looks again at the file, which another program may have replaced.
  v.refresh();
  VolumeTarget t;
  if (!resolve_on_volume(dir.empty() ? "." : dir.c_str(), t) || !t.exists || !(t.entry.attr & kDirectory)) {
    // The current directory may be gone from a replaced archive: its way out stays.
    if (!dir.empty() || drives_[drive].cwd.empty()) return -1;
    t.parts = drives_[drive].cwd;
  }
  std::vector<VolumeEntry> entries;
  const bool listed = v.list(t.parts, entries);
  // A directory that cannot be listed still shows "." and ".." from below; the root has neither,
  // so there it is a failure.
  if (!listed && t.parts.empty()) return -1;
  // A record that already holds a slot reuses it; others take the slots in rotation, overwriting
  // what an older search left there. With 4 slots, a next_search_ of 5 gives slot 1.
  int slot = rec.search >= 0 && rec.search < int(searches_.size()) ? rec.search : next_search_++ % int(searches_.size());
  Search& search = searches_[size_t(slot)];
  search = Search{};
  rec.search = slot;
  // A search for the label alone finds nothing here. It fails only after the slot is emptied, so
  // no earlier matches remain in it.
  if ((mask & ~(kReadOnly | kArchive)) == kLabel) return -1;
  const FcbPattern pattern = fcb_pattern(last);
  // Hidden, system and directory entries show only when the mask asks for each such bit they
  // carry; read-only and archive never hide one. With mask 10h, a hidden directory (12h) leaves
  // 02h over and is skipped.
  const uint16_t shown = mask & (kHidden | kSystem | kDirectory);
  auto add = [&](std::string_view name, uint8_t attr, uint16_t time, uint16_t date, uint32_t size, uint64_t id) {
    if (!fcb_match(pattern, name) || (attr & (kHidden | kSystem | kDirectory) & ~shown)) return;
    FindRecord r;
    r.attr = attr;
    r.time = time;
    r.date = date;
    // DOS sizes are signed here: 3,000,000,000 bytes are reported as 2,147,483,647.
    r.size = (attr & kDirectory) ? 0 : size > INT32_MAX ? INT32_MAX : int32_t(size);
    const size_t n = std::min(name.size(), sizeof r.name - 1);
    memcpy(r.name, name.data(), n);
    r.id = volume_file_id(drive, id);
    search.on_volume.push_back(r);
  };
  // Both pass through the same filter as the rest, so they need the directory bit in the mask and
  // a matching pattern.
  if (!t.parts.empty()) {
    add(".", kDirectory, t.entry.time, t.entry.date, 0, t.entry.id);
    add("..", kDirectory, t.entry.time, t.entry.date, 0, 0);
  }
  for (const VolumeEntry& e : entries) add(e.name, e.attr, e.time, e.date, e.size, e.id);
  search.drive = drive;
  search.active = true;
  return find_next(rec);
}

// Gives a handle number or -1. Reading needs an existing file, writing goes to a new writer whose
// file takes its place only on commit, and the remaining mode opens an existing file just to
// change its time.
int Drives::volume_open(int drive, const char* path, StreamMode mode) {
  VolumeTarget t;
  if (!resolve_on_volume(path, t) || !t.named || t.parts.empty()) return -1;
  Volume& v = *drives_[drive].volume;
  Handle h;
  VolumeError error = VolumeError::None;
  if (mode == StreamMode::ReadBinary) {
    if (!t.exists || (t.entry.attr & kDirectory)) return -1;
    h.reader = v.open_read(t.parts, error);
    if (!h.reader) return -1;
    h.time = t.entry.time;
    h.date = t.entry.date;
  } else if (mode == StreamMode::WriteText || mode == StreamMode::WriteBinary) {
    std::string name;
    if (v.read_only()) return -1;
    // An existing file keeps its name and must be neither read-only nor a directory; a new one
    // must have a name DOS accepts.
    if (t.exists ? (t.entry.attr & (kReadOnly | kDirectory)) != 0 : !valid_new_name(t.typed, name)) return -1;
    if (!t.exists) t.parts.back() = dos_upper(name);
    h.writer = v.create(t.parts, error);
    if (!h.writer) return -1;
    pack_dos_time(::time(nullptr), h.time, h.date);
    h.text = mode == StreamMode::WriteText;
  } else if (!v.read_only() && t.exists && !(t.entry.attr & (kReadOnly | kDirectory))) {
    // A disk image's file, opened to change its time (the date and time editor).
    h.reader = v.open_read(t.parts, error);
    if (!h.reader) return -1;
    h.time = t.entry.time;
    h.date = t.entry.date;
    h.retime_drive = drive;
    // The full path from the root, so a later change of the current directory does not alter which
    // file is meant.
    h.retime = t.parts;
  } else {
    return -1;  // a member is not changed in place
  }
  // The lowest free slot is used before the table grows: with 0 and 2 in use, the new handle is 1.
  // Failed opens have returned by now and take no slot.
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].in_use()) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  handles_[slot] = std::move(h);
  return int(slot);
}

int Drives::volume_rename(int drive, const char* from, const char* to) {
  VolumeTarget a, b;
  std::string name;
  if (!volume_entry(from, a) || !resolve_on_volume(to, b) || b.drive != drive || b.exists ||
      !valid_new_name(b.typed, name))
    return -1;
  // exists turns false only where the walk pushed a missing name, so there is a last part to
  // replace.
  b.parts.back() = dos_upper(name);
  return drives_[drive].volume->rename(a.parts, b.parts) == VolumeError::None ? 0 : -1;
}

// One path for the operations that take just a path, op being the Volume method to call. Anything
// but remove_dir refuses directories and read-only files.
int Drives::volume_write(int drive, const char* path, VolumeError (Volume::*op)(const VolumePath&)) {
  VolumeTarget t;
  if (!volume_entry(path, t)) return -1;
  // A directory that is some drive's current one stays, as DOS keeps it.
  if (op == &Volume::remove_dir) {
    if (!(t.entry.attr & kDirectory)) return -1;
    const VolumePath& cwd = drives_[drive].cwd;
    // True when the directory is the current one or a parent of it: in GAMES\DOOM, both GAMES and
    // GAMES\DOOM stay. The size test keeps std::equal from reading past the end of cwd.
    if (cwd.size() >= t.parts.size() && std::equal(t.parts.begin(), t.parts.end(), cwd.begin())) return -1;
  } else if (t.entry.attr & (kDirectory | kReadOnly)) {
    return -1;
  }
  return (drives_[drive].volume.get()->*op)(t.parts) == VolumeError::None ? 0 : -1;
}

int Drives::volume_make_dir(int drive, const char* path) {
  VolumeTarget t;
  std::string name;
  if (!resolve_on_volume(path, t) || t.exists || !valid_new_name(t.typed, name)) return -1;
  t.parts.back() = dos_upper(name);
  return drives_[drive].volume->make_dir(t.parts) == VolumeError::None ? 0 : -1;
}

int Drives::volume_set_attributes(int drive, const char* path, uint16_t attr) {
  VolumeTarget t;
  if (!volume_entry(path, t)) return -1;
  // The entry's directory bit is put back whatever the caller passes: 01h on a directory is
  // written as 11h.
  const uint8_t keep = t.entry.attr & kDirectory;
  return drives_[drive].volume->set_attributes(t.parts, uint8_t(attr | keep)) == VolumeError::None ? 0 : -1;
}

int Drives::volume_change_dir(int drive, const char* path) {
  VolumeTarget t;
  if (!resolve_on_volume(path, t) || !t.exists || !t.named || !(t.entry.attr & kDirectory)) return -1;
  // These are names as the volume listed them, not as typed, which the exact comparison in
  // volume_write relies on.
  drives_[drive].cwd = t.parts;
  return 0;
}

std::string Drives::shown_path(const char* dos_path) {
  const int vd = volume_drive_of(dos_path);
  if (vd < 0) return dos_path[0] ? host_path(dos_path) : host_cwd();
  VolumeTarget t;
  if (!resolve_on_volume(dos_path[0] ? dos_path : ".", t)) return {};
  // An archive's members follow its path as its folders would; a disk is
  // named as DOS names a drive, the image standing for its letter.
  Volume& v = *drives_[vd].volume;
  const bool disk = v.kind() == Volume::Kind::FloppyImage || v.kind() == Volume::Kind::HardDiskImage;
  std::string out = drives_[vd].root + (disk ? ":\\" : "");
  VolumePath at;
  for (const std::string& part : t.parts) {
    // A disk's prefix already ends in a backslash, so its first part gets no separator; an
    // archive's does.
    if (!at.empty() || !disk) out += disk ? '\\' : '/';
    out += stored_name_in(v, at, part);
    // The lookup goes on by 8.3 names, while out collects the stored ones.
    at.push_back(part);
  }
  return out;
}

std::string Drives::stored_name(const char* dos_path) {
  const int vd = volume_drive_of(dos_path);
  VolumeTarget t;
  // The root of a volume has no entry to take a name from, so it goes to the host's version too,
  // as do unresolved paths.
  if (vd < 0 || !resolve_on_volume(dos_path, t) || t.parts.empty()) return HostPaths::stored_name(dos_path);
  VolumePath dir(t.parts.begin(), t.parts.end() - 1);
  return stored_name_in(*drives_[vd].volume, dir, t.parts.back());
}

// The members' names as stored, where the volume keeps them whole.
std::string Drives::stored_name_in(Volume& v, const VolumePath& dir, const std::string& part) {
  VolumeEntry e;
  // A name not on the volume yet falls back to its 8.3 form in UTF-8, so a file about to be
  // created can be shown.
  return v.find(dir, part, e) && !e.long_name.empty() ? e.long_name : cp437_to_utf8(part);
}

DriveKind Drives::drive_kind(int drive, std::string& host_file) {
  // host_file is left as it was when the drive is not mapped.
  if (drive < 0 || drive >= kDriveCount || !drives_[drive].mapped) return DriveKind::None;
  host_file = drives_[drive].root;
  const Volume* v = drives_[drive].volume.get();
  if (!v) return DriveKind::Directory;
  switch (v->kind()) {
    case Volume::Kind::Archive: return DriveKind::Archive;
    case Volume::Kind::CdImage: return DriveKind::CdImage;
    case Volume::Kind::FloppyImage: return DriveKind::FloppyImage;
    case Volume::Kind::HardDiskImage: return DriveKind::HardDiskImage;
  }
  return DriveKind::None;
}

// Called in pairs: true before another program uses the image files, false afterwards. Drives
// without a volume are passed over.
void Drives::lend_images(bool lend) {
  for (Drive& d : drives_) {
    if (!d.volume) continue;
    if (lend) d.volume->let_go();
    else d.volume->take_back();
  }
}

}  // namespace host::dosfs
