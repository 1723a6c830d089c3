#pragma once
// What kob and its tone helper say over their socket.
#include <cstdint>

namespace host::tones {

// One tone asked for; the helper answers kSounded once it has sounded (as a
// speaker's tone returns), and stops at the end of its input.
struct ToneRequest {
  int32_t freq_hz;
  float duration_ms;
};

constexpr char kSounded = 1;

}  // namespace host::tones
