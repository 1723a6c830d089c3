#pragma once
#include <memory>
#include <string>

#include "host/dosfs/fat/fat_disk.h"
#include "host/dosfs/volume.h"

namespace host::dosfs::fat {

// A floppy or hard-disk image as a drive's volume.
class FatVolume : public Volume {
 public:
  // The volume of the image at path, or nullptr with the reason it cannot be
  // one (for standard error: "FAT32 is not supported ..."); the reason is
  // empty when the file is no FAT disk image at all.
  static std::unique_ptr<FatVolume> open(const std::string& path, std::string& reason);

  Kind kind() const override;
  bool read_only() const override;
  const std::string& host_file() const override;
  void refresh() override;
  bool list(const VolumePath& dir, std::vector<VolumeEntry>& out) override;
  std::unique_ptr<VolumeReader> open_read(const VolumePath& file, VolumeError& error) override;
  std::unique_ptr<VolumeWriter> create(const VolumePath& file, VolumeError& error) override;
  VolumeError rename(const VolumePath& from, const VolumePath& to) override;
  VolumeError remove(const VolumePath& file) override;
  VolumeError make_dir(const VolumePath& dir) override;
  VolumeError remove_dir(const VolumePath& dir) override;
  VolumeError set_attributes(const VolumePath& path, uint8_t attr) override;
  VolumeError set_time(const VolumePath& file, uint16_t time, uint16_t date) override;
  void fat_info(FatInfo& info, uint64_t& free_bytes) override;
  std::string label() override;
  void let_go() override;
  void take_back() override;

 private:
  explicit FatVolume(std::shared_ptr<FatDisk> disk) : disk_(std::move(disk)) {}
  std::shared_ptr<FatDisk> disk_;
};

}  // namespace host::dosfs::fat
