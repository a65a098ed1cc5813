/*
 * Converts records between a memory form of fixed size and a shorter packed form, using a list of
 * field descriptions. One list with every kind of field serves the layout and conversion tests,
 * and the expected bytes of both forms are written out by hand. Damage is then done to single
 * bytes of either form, at offsets that follow from that layout, so a change to the list means
 * working out those offsets again.
 */
#include "fulltext/engine/records/record_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/expectations.h"

namespace rkdb {
namespace {

using Fields = std::vector<TObjFieldDescr>;
using testing::ElementsAre;

// The nested record owns the two fields after it, and the empty entry ends the list. IndexID 4 may
// occur twice here because one of the two is inside the nested record; twice on one level is
// refused.
Fields EveryType() {
  return {
      {.Type = kByteField, .Name = "byte", .IndexID = 4},
      {.Type = kIntegerField, .Name = "list", .ArrayCount = 3},
      {.Type = kNestedField, .Name = "pairs", .SubFieldCount = 2, .ArrayCount = 2},
      {.Type = kWordField, .Name = "word", .IndexID = 4},
      {.Type = kShortStringField, .Name = "short", .ElemSize = 3},
      {.Type = kZeroEndedField, .Name = "ended", .ArrayCount = 9, .ElemSize = 5},
      {.Type = kInt64Field, .Name = "long"},
      {},
  };
}

std::string MemoryForm() {
  return FromHex("07 02 01000000 02000000 00000000 02 0A0B 016100 0C0D 026263 6162630000") +
         "12345678";
}

// Unused room is left out: the third list element and the spare byte after "a" go, and the
// zero-ended text has a two-byte length in place of its padding. The 38 bytes become 33.
std::string PackedForm() {
  return FromHex("07 02 01000000 02000000 02 0A0B 0161 0C0D 026263 0300616263") + "12345678";
}

std::string Pack(const std::string& record, size_t room = 100) {
  Fields fields = EveryType();
  std::string packed(room, '\0');
  // Size 0 accepts whatever the fields add up to; another size would have to match.
  packed.resize(TObjType(fields, 0).Pack(AsWritableBytes(packed), AsBytes(record)));
  return packed;
}

std::string Unpack(const std::string& packed, const TObjFieldCallback& callback = {}) {
  Fields fields = EveryType();
  std::string record(MemoryForm().size(), '\0');
  TObjType(fields, 0).Unpack(AsBytes(packed), AsWritableBytes(record), callback);
  return record;
}

// `hex` must have no blanks, as half its length is taken as the number of bytes to replace.
std::string Changed(std::string bytes, size_t at, std::string_view hex) {
  return bytes.replace(at, hex.size() / 2, FromHex(hex));
}

TEST(RecordLayoutTest, LaysOutAndConvertsEveryType) {
  Fields fields = EveryType();
  EXPECT_EQ(TObjType(fields, 38).RecordSize(), 38);
  EXPECT_GE(ObjTypeMaxRecordSize(), 38);
  std::vector<int32_t> offsets;
  for (const TObjFieldDescr& field : fields) offsets.push_back(field.Offset);
  // A count byte precedes each array: the list has its count at 1 and data at 2, and the pairs
  // start at 15, after their count at 14. Nested offsets, 0 and 2, are taken from the start of a
  // pair. Two pairs of 5 bytes end at 25.
  EXPECT_THAT(offsets, ElementsAre(0, 2, 15, 0, 2, 25, 30, 38));
  // Parents are numbered from 1, so 3 means `fields[2]`, the pairs.
  EXPECT_EQ(fields[4].Parent, 3);

  EXPECT_EQ(Pack(MemoryForm()), PackedForm());
  std::string seen;
  const auto note = [&](const TObjFieldDescr& field, uint8_t element, ByteView /*value*/) {
    seen += field.Name + std::to_string(element) + " ";
  };
  EXPECT_EQ(Unpack(PackedForm(), note), MemoryForm());
  // The nested field itself is not reported, just its parts, once for each element in use.
  EXPECT_EQ(seen, "byte1 list1 list2 word1 short1 word2 short2 ended1 long1 ");
}

TEST(RecordLayoutTest, TrustsNoLength) {
  EXPECT_EQ(Raised([] { Pack(Changed(MemoryForm(), 1, "04")); }),
            "Error storing field \"list\": array count (4) more than declared (3)");
  // Three letters and their length byte would take 4 bytes.
  EXPECT_EQ(Raised([] { Pack(Changed(MemoryForm(), 17, "03")); }),
            "Error storing field \"short\": string does not fit 3 bytes");
  // With bytes 28 and 29 filled, no ending zero is left within the five bytes of the field.
  EXPECT_EQ(Raised([] { Pack(Changed(MemoryForm(), 28, "6465")); }),
            "Error storing field \"ended\": string does not fit 5 bytes");
  EXPECT_EQ(Raised([] { Pack("short"); }), "Record buffer has 5 bytes, but not 38");
  EXPECT_EQ(Raised([] { Unpack(Changed(PackedForm(), 10, "03")); }),
            "Error loading field \"pairs\": array count (3) more than declared (2)");
  EXPECT_EQ(Raised([] { Unpack(Changed(PackedForm(), 13, "03")); }),
            "Error loading field \"short\": string does not fit 3 bytes");
  EXPECT_EQ(Raised([] { Unpack(Changed(PackedForm(), 20, "05")); }),
            "Error loading field \"ended\": string does not fit 5 bytes");
  for (size_t size = 0; size < PackedForm().size(); ++size) {
    EXPECT_THROW(Pack(MemoryForm(), size), Exception) << size;
    EXPECT_THROW(Unpack(PackedForm().substr(0, size)), StreamError) << size;
  }
}

TEST(RecordLayoutTest, RefusesBadDeclarations) {
  const TObjFieldDescr byte{.Type = kByteField};
  const TObjFieldDescr fourth{.Type = kByteField, .IndexID = 4};
  const TObjFieldDescr nested{.Type = kNestedField, .SubFieldCount = 2};
  const TObjFieldDescr huge{.Type = kZeroEndedField, .ElemSize = 40000};
  Fields too_many(254, byte);
  too_many.emplace_back();
  std::vector<std::pair<Fields, std::string>> cases = {
      {{{.Type = kShortStringField}, {}}, "CHAR FIELD SIZE = 0"},
      {{{.Type = kNestedField, .SubFieldCount = 254}, {}}, "RECORD TOO BIG"},
      {{nested, huge, huge, {}}, "RECORD TOO BIG"},
      {{nested, byte, {}}, "RECORD WITHOUT END"},
      {{nested, byte}, "RECORD WITHOUT END"},
      {{nested, nested, byte, byte, {}}, "RECORD IN RECORD !!!"},
      {{{.Type = 4}, {}}, "TYPE NOT DEFINED"},
      {too_many, "TOO MATCH FIELDS"},
      {{fourth, fourth, {}}, "Field with IndexID 4 used more then one time"},
      {{byte, {}}, "TYPE SIZE INVALID: 1, but not 9"},
  };
  for (auto& bad : cases) EXPECT_EQ(Raised([&] { TObjType(bad.first, 9); }), bad.second);
}

}  // namespace
}  // namespace rkdb
