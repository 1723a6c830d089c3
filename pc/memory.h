#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace pc {

// Linear addresses of what the program and the BIOS share in low memory.
namespace addr {
constexpr uint32_t kShiftFlags = 0x00417;    // 0040:0017, word
constexpr uint32_t kVideoMode = 0x00449;     // 0040:0049, byte
constexpr uint32_t kScreenCols = 0x0044A;    // 0040:004A, word
constexpr uint32_t kCursorPos = 0x00450;     // 0040:0050, page 0: column, row
constexpr uint32_t kCursorShape = 0x00460;   // 0040:0060: end line, start line
constexpr uint32_t kScreenRows = 0x00484;    // 0040:0084, rows less one
constexpr uint32_t kResidentMarker = 0x00495;  // 0045:0045, word
constexpr uint32_t kMonoVideo = 0xB0000;
constexpr uint32_t kColorVideo = 0xB8000;
constexpr uint32_t kVideoBytes = 0x8000;
}  // namespace addr

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t(segment) << 4) + offset) & 0xFFFFF;  // the 8086 wraps at 1 MB
}

// The first megabyte of the machine. Writes into video memory count as a
// change of the screen, so that a display shows only new frames.
class Memory {
 public:
  // calloc hands out pages the host zeroes on first touch, so a megabyte the
  // program never writes costs no resident memory.
  Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  uint8_t byte(uint32_t a) const { return bytes_[a & 0xFFFFF]; }
  uint16_t word(uint32_t a) const { return byte(a) | (uint16_t(byte(a + 1)) << 8); }
  void set_byte(uint32_t a, uint8_t v) {
    a &= 0xFFFFF;
    if (bytes_[a] == v) return;
    bytes_[a] = v;
    if (a >= addr::kMonoVideo && a < addr::kColorVideo + addr::kVideoBytes) ++video_generation_;
  }
  void set_word(uint32_t a, uint16_t v) {
    set_byte(a, v & 0xFF);
    set_byte(a + 1, v >> 8);
  }
  const uint8_t* data(uint32_t a) const { return bytes_.get() + (a & 0xFFFFF); }
  // Grows whenever a byte of video memory changes.
  uint64_t video_generation() const { return video_generation_; }

 private:
  static constexpr size_t kSize = 0x100000;
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  uint64_t video_generation_ = 0;
};

}  // namespace pc
