/*
 * In-memory devices that let the program run without a screen, keyboard or sound, driven by a
 * script and inspected afterwards. Steps queued in Input are used up as the program polls, and
 * Input holds the Display and Clock it was built with. The other devices record what they are
 * asked to do in public fields, which a test reads or sets directly. Machine owns one of each and
 * hands out pointers to them as Bindings.
 */
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/api/bindings.h"

namespace host::headless {

// One step of a scripted session, applied at one poll of the input.
struct Step {
  // The kind decides which fields count: event for the first four, count for Idle, ms for Clock.
  // The others keep their defaults.
  enum class Kind { Key, Shift, Mouse, Refused, Idle, Clock };
  Kind kind = Kind::Idle;
  InputEvent event;
  int count = 1;       // Idle: polls that bring nothing
  int64_t ms = 0;      // Clock: milliseconds to move the clock on

  static Step key(uint8_t ch, uint8_t scan = 0) { return {Kind::Key, InputEvent::key(ch, scan)}; }
  static Step shift(uint8_t set, uint8_t clear, uint8_t toggle = 0) {
    return {Kind::Shift, InputEvent::shift(set, clear, toggle)};
  }
  static Step mouse(int col, int row, int button = -1, bool pressed = false) {
    return {Kind::Mouse, InputEvent::mouse(col, row, button, pressed)};
  }
  static Step refused() { return {Kind::Refused, InputEvent::refused()}; }
  static Step idle(int polls = 1) {
    Step s;
    s.count = polls;
    return s;
  }
  static Step clock(int64_t ms) {
    Step s;
    s.kind = Kind::Clock;
    s.ms = ms;
    return s;
  }
};

// Thrown when the program waits for input that the script no longer has.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Display final : public host::Display {
 public:
  void present(const Frame& f) override;
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void set_title(const std::string& t) override { title = t; }
  // The last frame shown, as text lines (code page 437 bytes).
  std::string text() const;
  std::vector<uint8_t> cells;
  Frame last;
  std::string title;
  int presents = 0, suspends = 0, resumes = 0;
};

// Time stands still unless now_ms is changed, so a run gives the same times on each repeat.
class Clock final : public host::Clock {
 public:
  int64_t unix_ms() override { return now_ms; }
  CalendarTime local(int64_t unix_seconds) override;  // UTC: tests do not depend on the zone
  int64_t now_ms = 756'482'738'000;  // 1993-12-21 14:05:38 UTC
};

class Input final : public host::Input {
 public:
  Input(Display& display, Clock& clock) : display_(display), clock_(clock) {}
  void poll(int timeout_ms, std::vector<InputEvent>& out) override;
  bool has_mouse() const override { return mouse; }
  // Steps go to the end of the queue, so a script can be extended between runs without disturbing
  // what is still waiting.
  void add(const Step& s) { steps_.push_back(s); }
  void add(std::initializer_list<Step> steps) { steps_.insert(steps_.end(), steps); }
  bool finished() const { return steps_.empty(); }
  int polls = 0;
  bool mouse = true;

 private:
  Display& display_;
  Clock& clock_;
  std::deque<Step> steps_;
};

class Audio final : public host::Audio {
 public:
  struct Tone {
    int freq;
    double length;  // in units of a beep's length (1 ms each)
  };
  // Returns at once without waiting out the duration, so tones cost a test no time.
  void tone(int freq_hz, double duration_ms) override { tones.push_back({freq_hz, duration_ms}); }
  std::vector<Tone> tones;
};

class Printer final : public host::Printer {
 public:
  void initialize() override { jobs.emplace_back(); }
  void print(uint8_t b) override {
    // Bytes sent before any initialize open a job of their own, since back() needs one to be
    // there.
    if (jobs.empty()) jobs.emplace_back();
    jobs.back().push_back(char(b));
  }
  // Only counted, it does not close the job: initialize, "A", end_job, "B" leaves one job "AB" and
  // ended at 1.
  void end_job() override { ++ended; }
  bool ready() override { return present; }
  std::vector<std::string> jobs;
  bool present = true;
  int ended = 0;
};

class Interpreter final : public host::Interpreter {
 public:
  int run(std::string_view line, InterpreterSession& session) override {
    // Copied and stored before the handler runs, so the handler already finds its own line last in
    // lines.
    lines.emplace_back(line);
    // Without a handler each command succeeds with exit code 0.
    return handler ? handler(line, session) : 0;
  }
  std::vector<std::string> lines;
  std::function<int(std::string_view, InterpreterSession&)> handler;
};

class Environment final : public host::Environment {
 public:
  uint16_t resident_marker() override { return marker; }
  void set_resident_marker(uint16_t v) override { marker = v; }
  void write_stdout(std::string_view s) override { out += s; }
  std::string own_executable() override { return executable; }
  uint16_t marker = 0;
  std::string out;
  std::string executable = "/usr/bin/kob";
};

class MachineInfo final : public host::MachineInfo {
 public:
  uint16_t equipment_word() override { return equipment; }
  uint16_t memory_kb() override { return 640; }
  int32_t extended_memory_kb() override { return extended_kb; }
  uint16_t equipment = 0x4026;
  int32_t extended_kb = 15360;
};

// Every binding but the drives, which tests give as real temporary directories.
struct Machine {
  Display display;
  Clock clock;
  // Must stay below display and clock: members are initialised in declaration order, and input is
  // given references to both.
  Input input{display, clock};
  Audio audio;
  Printer printer;
  Interpreter interpreter;
  Environment environment;
  MachineInfo machine;

  // The result points into this Machine, which must outlive it and stay where it is. dos and paths
  // remain the caller's.
  Bindings bindings(DosFs* dos, HostPaths* paths = nullptr) {
    return Bindings{&display, &input, &clock, &audio, &printer, dos, &interpreter, &environment, &machine, paths};
  }
};

}  // namespace host::headless
