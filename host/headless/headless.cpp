/*
 * Keeps the last presented frame in memory, breaks times down as UTC, and plays input from a
 * script whose clock steps advance the clock and whose end throws with the screen's text.
 */
#include "host/headless/headless.h"

#include <ctime>

namespace host::headless {

void Display::present(const Frame& f) {
  cells.assign(f.cells, f.cells + f.rows * f.cols * 2);
  last = f;
  // Points the kept frame at the copy, whose storage assign may have moved.
  last.cells = cells.data();
  ++presents;
}

std::string Display::text() const {
  std::string s;
  for (int row = 0; row < last.rows && !cells.empty(); ++row) {
    std::string line;
    // Two bytes per cell, character first: at 80 columns, row 1, column 2 is byte 164.
    for (int col = 0; col < last.cols; ++col) line += char(cells[(row * last.cols + col) * 2]);
    while (!line.empty() && (line.back() == ' ' || line.back() == 0)) line.pop_back();
    s += line + "\n";
  }
  return s;
}

CalendarTime Clock::local(int64_t t) {
  time_t tt = time_t(t);
  struct tm tm {};
  gmtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

void Input::poll(int, std::vector<InputEvent>& out) {
  ++polls;
  while (!steps_.empty() && steps_.front().kind == Step::Kind::Clock) {
    clock_.now_ms += steps_.front().ms;
    steps_.pop_front();
  }
  if (steps_.empty())
    throw ScriptEnded("the program waits for input after the script ended; screen:\n" + display_.text());
  Step& s = steps_.front();
  if (s.kind == Step::Kind::Idle) {
    // A count of 3 gives three polls without an event; zero still gives one.
    if (--s.count <= 0) steps_.pop_front();
    return;
  }
  out.push_back(s.event);
  steps_.pop_front();
}

}  // namespace host::headless
