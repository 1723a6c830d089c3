#include "loop/loop_steps.h"
#include "panel/list_view.h"

namespace kob {

// A page is kPageRows entries; row kPageRows previews the next page. Each
// test runs on the values the tests before it left; the bound check afterwards
// takes a row past the last entry back by one.
void navigate(LoopScreen& k, i16 key) {
  Panel& p = k.panel;
  using namespace key_code;
  switch (key) {
    case kUp:
      if (p.cursor_row == 0 && p.page_top > 0) {
        p.page_top -= kPageRows;
        draw_list(k);
        p.cursor_row = kPageRows + 1;
      }
      if (p.cursor_row > 0) --p.cursor_row;
      break;
    case kDown:
      if (p.cursor_row < kPageRows) ++p.cursor_row;
      if (p.cursor_row == kPageRows && p.file_count > kPageRows && p.page_top + kPageRows < p.file_count) {
        p.page_top += kPageRows;
        draw_list(k);
        p.cursor_row = 0;
      }
      break;
    case kHome:
      p.cursor_row = 0;
      break;
    case kEnd:
      if (p.file_count <= kPageRows) p.cursor_row = p.file_count;
      if (p.file_count > kPageRows && p.page_top > 0) p.cursor_row = i16(p.file_count - kPageRows * (p.file_count / kPageRows));
      if (p.file_count > kPageRows && p.page_top == 0) p.cursor_row = kPageRows;
      break;
    case kPgUp:
      if (p.page_top > 0) {
        p.cursor_row = kPageRows;
        p.page_top -= kPageRows;
        draw_list(k);
      }
      if (p.page_top == 0) p.cursor_row = 0;
      break;
    case kPgDn:
      if (p.file_count > kPageRows && p.page_top + kPageRows < p.file_count) {
        p.cursor_row = 0;
        p.page_top += kPageRows;
        draw_list(k);
      }
      if (p.file_count > kPageRows && p.page_top + kPageRows > p.file_count)
        p.cursor_row = i16(p.file_count - kPageRows * (p.file_count / kPageRows));
      break;
    default:
      break;
  }
}

}  // namespace kob
