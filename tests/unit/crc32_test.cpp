#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/machine/crc32.h"

namespace orv {
namespace {

TEST(Crc32, KnownSums) {
  EXPECT_EQ(crc32(""), 0u);
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(std::string(1000, 'a')), crc32Portable(std::string(1000, 'a')));
  EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

// The folded sum against the tables, around every length where the way
// of summing changes (16-byte steps, four lanes of 64, the table's own
// tail) and from every alignment, alone and as the sequel of another.
TEST(Crc32, TheQuickSumIsTheTablesSum) {
  std::mt19937 rng(32);
  std::string bytes((size_t{1} << 20) + 64, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  const size_t lengths[] = {0,   1,   15,  16,  17,  63,   64,   65,   127,  128,   255,
                            256, 257, 271, 272, 319, 320,  321,  1000, 4099, 65536, size_t{1} << 20};
  for (size_t n : lengths)
    for (size_t offset = 0; offset < 16; offset += 5) {
      const std::string_view piece = std::string_view(bytes).substr(offset, n);
      EXPECT_EQ(crc32(piece), crc32Portable(piece)) << n << " at " << offset;
      EXPECT_EQ(crc32(piece, 0x12345678), crc32Portable(piece, 0x12345678)) << n << " at " << offset;
    }
  // A sum in two parts is the sum of the whole.
  const std::string_view all = std::string_view(bytes).substr(0, 5000);
  for (size_t cut : {size_t{0}, size_t{3}, size_t{300}, size_t{4999}})
    EXPECT_EQ(crc32(all.substr(cut), crc32(all.substr(0, cut))), crc32Portable(all)) << cut;
}

}  // namespace
}  // namespace orv
