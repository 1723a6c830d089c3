// A listing keeps its names, entries and host order in one block that grows
// as entries are added: every name stays found and in order across the
// growths, up to names of the host's longest.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/dosfs/listing.h"
#include "support/temp_dir.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

struct Added {
  std::string host;
  ShortName dos;
  bool plain;
};

// Names of every length up to 255 bytes, many alike in their first 16.
std::vector<Added> fixture(int n) {
  std::vector<Added> out;
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(i);
    const size_t length = 1 + size_t(i * 37) % 255;
    std::string host = std::string(length > number.size() ? length - number.size() : 0, char('a' + i % 3)) + number;
    // Short names in another order than the host names.
    const std::string dos = "N" + std::to_string((i * 7919) % 100003) + ".TXT";
    out.push_back({host, ShortName::of(dos), i % 5 != 0});
  }
  out.push_back({std::string(255, 'z'), ShortName::of("Z.TXT"), true});
  std::shuffle(out.begin(), out.end(), std::mt19937(3));
  return out;
}

void expect_all_found(const Listing& l, const std::vector<Added>& added, size_t count) {
  ASSERT_EQ(l.entries().size(), count);
  const auto entries = l.entries();
  for (size_t j = 1; j < count; ++j) ASSERT_TRUE(entries[j - 1].dos < entries[j].dos) << j;
  const auto order = l.host_order();
  for (size_t i = 1; i < count; ++i) ASSERT_LT(l.host(entries[order[i - 1]]), l.host(entries[order[i]])) << i;
  for (size_t k = 0; k < count; ++k) {
    const Added& a = added[k];
    const DirEntry* e = l.find_host(a.host);
    ASSERT_NE(e, nullptr) << a.host;
    EXPECT_EQ(l.host(*e), a.host);
    EXPECT_TRUE(e->dos == a.dos) << a.host;
    EXPECT_EQ(l.plain(*e), a.plain) << a.host;
    EXPECT_EQ(l.find_short(a.dos), e);
  }
}

TEST(ListingBlock, EveryNameStaysFoundAndInOrderAsTheBlockGrows) {
  const std::vector<Added> added = fixture(3000);
  Listing l;
  expect_all_found(l, added, 0);
  EXPECT_EQ(l.find_host("a"), nullptr);
  for (size_t k = 0; k < added.size(); ++k) {
    const uint32_t version = l.version;
    l.add(added[k].host, added[k].dos, added[k].plain ? DT_REG : DT_LNK);
    EXPECT_NE(l.version, version);
    // Around the first growths and at the end.
    if (k < 40 || k % 997 == 0 || k + 1 == added.size()) expect_all_found(l, added, k + 1);
  }
  EXPECT_EQ(l.find_host(std::string(254, 'z')), nullptr);
}

TEST(ListingBlock, NamesOfTheLongestAHostHasAreReadWhole) {
  TempDir disk;
  std::vector<std::string> names;
  for (char last : {'c', 'a', 'b'}) names.push_back(std::string(254, 'x') + last);
  names.push_back(std::string(16, 'x'));
  for (const std::string& n : names) disk.write(n);
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.cwd = disk.path();
  Drives drives(c);
  std::vector<std::string> listed;
  FindRecord rec;
  for (int r = drives.find_first("*.*", 0, rec); r == 0; r = drives.find_next(rec)) listed.emplace_back(rec.name);
  // The tails follow the host names' byte order, which only their last byte decides.
  EXPECT_EQ(listed, (std::vector<std::string>{"XXXXXX~1", "XXXXXX~2", "XXXXXX~3", "XXXXXX~4"}));
  EXPECT_EQ(drives.host_path("XXXXXX~4"), disk.path() + "/" + names[0]);
  EXPECT_EQ(drives.host_path("XXXXXX~2"), disk.path() + "/" + names[1]);
  for (const std::string& n : names) EXPECT_EQ(drives.host_path(n.c_str()), disk.path() + "/" + n);
}

}  // namespace
}  // namespace host::dosfs
