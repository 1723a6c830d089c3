#include "platform/standard_io.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen_sync.h"

namespace kob {
namespace {

void teletype(Platform& pf, u8 ch) {
  if (ch == 7) {
    console_puts(pf, "\a");
    return;
  }
  pf.pc.video.teletype(ch);
}

// The interpreter's view of the program's screen while a command line runs.
class Session : public host::InterpreterSession {
 public:
  explicit Session(Platform& pf) : pf_(pf) {}
  // Shown at once: the interpreter may go on to wait on something (a program
  // in a window of its own) with nothing else drawing meanwhile.
  void print(std::string_view text) override {
    std::string s(text);
    write_stdout(pf_, s.c_str());
    present_screen(pf_);
  }
  void hold_message() override { hold_screen(pf_, 1000); }
  void key_awaited() override { pf_.command_awaited_key = true; }
  void hand_over_terminal() override {
    present_screen(pf_);
    if (pf_.host.display) pf_.host.display->suspend();
  }
  // The screen shown before stays until the program draws again.
  void take_back_terminal() override {
    if (pf_.host.display) pf_.host.display->resume();
  }

 private:
  Platform& pf_;
};

}  // namespace

void write_stdout(Platform& pf, const char* text) {
  if (!pf.present.screen_owned) {
    if (pf.host.environment) pf.host.environment->write_stdout(text);
    return;
  }
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') teletype(pf, '\r');
    teletype(pf, u8(*p));
  }
}

Stream* std_out(Platform& pf) { return &pf.standard_output; }

int stream_puts(Platform& pf, const char* line) {
  write_stdout(pf, line);
  write_stdout(pf, "\n");
  return 0;
}

// The system's line input: echoed at the cursor, edited with Backspace and Esc,
// ended by Enter. It takes no more characters than the buffer keeps (size - 1),
// as DOS's buffered input refuses them, so the echo never runs far past the
// caller's field.
void stream_gets(Platform& pf, char* buffer, int size) {
  if (size <= 0) return;
  const int keep = size - 1;
  int n = 0;
  for (;;) {
    int k = read_key(pf);
    if (k == 0) {
      read_key(pf);
      continue;
    }
    if (k == 13) break;
    if (k == 8 || k == 27) {
      for (int i = (k == 8 ? 1 : n); i > 0 && n > 0; --i, --n) write_stdout(pf, "\b \b");
      continue;
    }
    // The code page's upper half too: names in other scripts (é is 82h).
    if (((k >= 32 && k < 127) || (k >= 128 && k <= 255)) && n < keep) {
      buffer[n++] = char(k);
      char echo[2] = {char(k), 0};
      write_stdout(pf, echo);
    }
  }
  write_stdout(pf, "\n");
  buffer[n] = 0;
}

int run_command(Platform& pf, const char* line) {
  pf.command_awaited_key = false;
  if (!pf.host.interpreter) return -1;
  Session session(pf);
  return pf.host.interpreter->run(line, session);
}

bool command_awaited_key(const Platform& pf) { return pf.command_awaited_key; }

}  // namespace kob
