#include "panel/dir_name.h"

#include <cstring>

#include "panel/panel_state.h"

namespace kob {

void fitting_dir_name(const char* full, char* out, int capacity) {
  if (capacity <= 0) return;
  const int length = int(std::strlen(full));
  const int room = capacity - 1;
  if (length <= room) {
    std::memcpy(out, full, size_t(length) + 1);
    return;
  }
  // "C:" and the elision before the tail, which begins at a backslash.
  constexpr const char* kElided = "\\...";
  const int head = full[0] && full[1] == ':' ? 2 : 0;
  const int fixed = head + int(std::strlen(kElided));
  int tail = length;  // where the tail starts: the leftmost backslash that fits
  for (int i = length - 1; i >= head && length - i <= room - fixed; --i)
    if (full[i] == '\\') tail = i;
  // A last name longer than all the room: its own right end.
  if (tail == length) tail = length - (room - fixed);
  if (tail < head) tail = head;
  std::memcpy(out, full, size_t(head));
  std::memcpy(out + head, kElided, std::strlen(kElided));
  std::memcpy(out + fixed, full + tail, size_t(length - tail) + 1);
}

const char* whole_current_dir(const Panel& p) {
  char shown[sizeof p.current_dir];
  fitting_dir_name(p.whole_dir, shown, sizeof shown);
  return std::strcmp(shown, p.current_dir) == 0 ? p.whole_dir : p.current_dir;
}

}  // namespace kob
