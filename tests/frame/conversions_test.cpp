/*
 * Checks the conversions between text and values: numbers, replaced substrings, database file
 * names and GUIDs. The number readers must use up the whole text or raise a SoftException that
 * quotes it.
 */
#include "frame/conversions.h"

#include <gmock/gmock.h>

#include "platform/guid.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

TEST(ConversionsTest, ReadsWholeNumbersOnly) {
  // Leading spaces and a sign are allowed, and "$", "0x" or "X" starts a hexadecimal number, so
  // "X10" is 16.
  const std::pair<const char*, int32_t> integers[] = {{"  -12", -12}, {"+5", 5},
                                                      {"$1F", 31},    {"0x1f", 31},
                                                      {"X10", 16},    {"-2147483648", INT32_MIN}};
  for (const auto& [text, value] : integers) EXPECT_EQ(StrToIntegerChecked(text), value) << text;
  // A trailing space is refused, unlike a leading one. The last two are one above INT32_MAX and 2
  // to the power of 32.
  for (const std::string text : {"", "12a", "1 ", "--1", "$", "2147483648", "$100000000"}) {
    EXPECT_EQ(Raised<SoftException>([&] { StrToIntegerChecked(text); }),
              "Invalid ingeger value: \"" + text + '"');
  }

  // Both comma and point are taken as the decimal sign, and digits may be missing on one side of
  // it.
  const std::pair<const char*, double> doubles[] = {
      {"1,5", 1.5}, {" -1.5", -1.5}, {".5", 0.5}, {"5.", 5}, {"2e+1", 20}};
  for (const auto& [text, value] : doubles) EXPECT_EQ(StrToDoubleChecked(text), value) << text;
  for (const std::string text : {"", ".", "1.2.3", "inf", "1e", "1e999", "+-1"}) {
    EXPECT_EQ(Raised<SoftException>([&] { StrToDoubleChecked(text); }),
              "Invalid double value: \"" + text + '"');
  }
}

TEST(ConversionsTest, ReplacesFromTheLeftWithoutSearchingWhatItPutIn) {
  // The first two letters are replaced and the third is left over, hence "ba".
  EXPECT_EQ(StrReplaceAll("aaa", "aa", "b"), "ba");
  // The search goes on behind the inserted text; otherwise "a" would be found in it again without
  // end.
  EXPECT_EQ(StrReplaceAll("a-a", "a", "aa"), "aa-aa");
  EXPECT_EQ(StrReplaceAll("aaa", "", "b"), "aaa");
}

TEST(ConversionsTest, GivesDatabaseNamesTheirExtension) {
  // Only an ending of .rkd on the last part of the path counts, in either case; "data." therefore
  // becomes "data..rkd".
  for (const std::string name : {"data", "data.txt", "data.", "x.rkd/data", "x.rkd\\data", ""}) {
    EXPECT_EQ(ForceDatabaseExt(name), name + ".rkd");
  }
  EXPECT_EQ(ForceDatabaseExt("x.y/data.RKD"), "x.y/data.RKD");
}

TEST(ConversionsTest, WritesGuidsInTheirTextForm) {
  // The first three groups are stored lowest byte first, so 22 1A F7 09 reads 09F71A22; the
  // remaining bytes keep their order.
  EXPECT_EQ(GuidToString({{0x22, 0x1A, 0xF7, 0x09, 0x70, 0xC8, 0x31, 0x43, 0x9C, 0x53, 0x3F, 0xAC,
                           0xF1, 0x41, 0xC1, 0x06}}),
            "{09F71A22-C870-4331-9C53-3FACF141C106}");
  EXPECT_NE(CreateGUIDString(), CreateGUIDString());
}

}  // namespace
}  // namespace rkdb
