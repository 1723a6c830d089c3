// kob-tones: plays the tones kob asks for on its standard input, through the
// host's sound device, and answers each once it has sounded. kob starts it at
// its first tone; the end of its input ends it.
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/audio/sdl_speaker.h"
#include "host/common/os_calls.h"
#include "host/tones/tone_wire.h"

namespace {

bool read_request(host::tones::ToneRequest& request) {
  char* p = reinterpret_cast<char*>(&request);
  size_t got = 0;
  while (got < sizeof request) {
    ssize_t r = read(STDIN_FILENO, p + got, sizeof request - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += size_t(r);
  }
  return true;
}

}  // namespace

int main() {
  // Not a moment longer than kob, however kob ends.
  host::common::os::end_with_parent(SIGTERM);
  // It lives as long as kob: it must not keep the directory kob started it in.
  if (chdir("/") != 0) return 1;
  signal(SIGPIPE, SIG_IGN);
  host::audio::SdlSpeaker speaker(true);
  host::tones::ToneRequest request;
  while (read_request(request)) {
    speaker.tone(request.freq_hz, request.duration_ms);
    const char sounded = host::tones::kSounded;
    if (write(STDOUT_FILENO, &sounded, 1) != 1) break;
  }
  return 0;
}
