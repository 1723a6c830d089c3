#include <gtest/gtest.h>

#include <string>

#include "host/dosfs/attribute_store.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"

namespace host::dosfs {
namespace {

int decode(const std::string& v) { return decode_dosattrib(reinterpret_cast<const uint8_t*>(v.data()), v.size()); }

TEST(DosAttrib, HexTextAndSambaBinaryForms) {
  using namespace std::string_literals;
  struct Case {
    std::string value;
    int bits;
  } cases[] = {
      {"0x20", 0x20},
      {"0x20\0"s, 0x20},
      {"0x2", 0x02},
      {"0x26\0"s, 0x26},
      {"0X22", 0x22},
      // Samba 4.17+: version 5, empty hex string, flags 0x11, attrib 0x26, create time.
      {"\0\0\5\0\5\0\0\0\x11\0\0\0\x26\0\0\0\1\2\3\4\5\6\7\x08"s, 0x26},
      // Version 4 (itime before create time): the attribute at the same place.
      {"\0\0\4\0\4\0\0\0\x11\0\0\0\x22\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s, 0x22},
      // Version 3 with the hex string filled in, as Samba 3.5 to 4.10 wrote it.
      {"0x21\0\0\3\0\3\0\0\0\1\0\0\0\x21\0\0\0"s, 0x21},
      // Version 1: the attribute leads the struct.
      {"\0\0\1\0\1\0\0\0\x24\0\0\0"s, 0x24},
      {"", -1},
      {"junk", -1},
      {"0x", -1},
      {"\0\0\x09\0"s, -1},
      {"\0\0\5\0\5\0\0\0\x11\0"s, -1},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.value), c.bits) << testing::PrintToString(c.value);
  EXPECT_EQ(encode_dosattrib(0x22), "0x22");
  EXPECT_EQ(encode_dosattrib(0x10), "0x10");
}

TEST(DosNames, PatternsMatchFieldByField) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true}, {"*.*", "NOEXT", true},       {"*.*", ".", true},
      {"*.*", "..", true},         {"*", "NOEXT", true},          {"*", "README.TXT", false},
      {"*.TXT", "A.TXT", true},    {"*.TXT", "A.DOC", false},     {"R?ADME.*", "README.TXT", true},
      {"READ????.TXT", "README.TXT", true},  // "?" matches no character at a field's end
      {"R*E.TXT", "RZZZ.TXT", true},         // "*" fills the field; what follows is ignored
      {"readme.txt", "README.TXT", true},    {"A.T", "A.TXT", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fcb_match(fcb_pattern(c.pattern), c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(DosNames, NewNamesDosWouldAccept) {
  struct Case {
    const char* name;
    const char* stored;  // null: refused
  } cases[] = {
      {"NEW.TXT", "NEW.TXT"}, {"new.Txt", "new.Txt"}, {"A", "A"},         {"FOO.", "FOO"},
      {"$A~1(2).{}", "$A~1(2).{}"}, {"CAF\x90", "CAF\x90"},
      {"", nullptr},          {".", nullptr},         {"..", nullptr},    {".TXT", nullptr},
      {"NINECHARS", nullptr}, {"A.TXTX", nullptr},    {"A.B.C", nullptr}, {"A B", nullptr},
      {"A+B", nullptr},       {"A*", nullptr},        {"A?.TXT", nullptr}, {"PRN", nullptr},
      {"con.txt", nullptr},   {"FOO..", nullptr},     {"A\tB", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = valid_new_name(c.name, out);
    EXPECT_EQ(ok, c.stored != nullptr) << '"' << c.name << '"';
    if (ok && c.stored) {
      EXPECT_EQ(out, c.stored);
    }
  }
}

TEST(DosTime, PackedWordsHeldToTheDosRange) {
  setenv("TZ", "UTC", 1);
  tzset();
  uint16_t t, d;
  pack_dos_time(0, t, d);  // 1970: before DOS
  EXPECT_EQ(d, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(t, 0);
  pack_dos_time(7'258'118'400, t, d);  // 2200-01-01
  EXPECT_EQ(d, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(t, (23 << 11) | (59 << 5) | 29);
  pack_dos_time(756'482'739, t, d);  // 1993-12-21 14:05:39: odd seconds round down
  EXPECT_EQ(d, (13 << 9) | (12 << 5) | 21);
  EXPECT_EQ(t, (14 << 11) | (5 << 5) | 19);

  time_t out;
  ASSERT_TRUE(unpack_dos_time((14 << 11) | (5 << 5) | 19, (13 << 9) | (12 << 5) | 21, out));
  EXPECT_EQ(out, 756'482'738);
  // Month 13 and day 0 are carried over as mktime does.
  ASSERT_TRUE(unpack_dos_time(0, (13 << 9) | (13 << 5) | 1, out));
  pack_dos_time(out, t, d);
  EXPECT_EQ(d, (14 << 9) | (1 << 5) | 1);
  ASSERT_TRUE(unpack_dos_time(0, (14 << 9) | (3 << 5) | 0, out));
  pack_dos_time(out, t, d);
  EXPECT_EQ(d, (14 << 9) | (2 << 5) | 28);
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace host::dosfs
