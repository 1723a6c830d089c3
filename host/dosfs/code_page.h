#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/cp437.h"
#include "host/common/utf8.h"

// DOS names are code page 437 bytes; host names are UTF-8 (or any bytes).
namespace host::dosfs {

using common::cp437_to_unicode;
using common::cp437_to_utf8;
using common::next_code_point;
using common::unicode_to_cp437;

// Upper case as DOS folds name bytes (ASCII and the page's accented pairs).
uint8_t dos_upper(uint8_t byte);
std::string dos_upper(std::string_view s);

}  // namespace host::dosfs
