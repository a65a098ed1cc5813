/*
 * Checks the tree of values, arrays and groups that a schema shapes, the bytes it packs to, and a
 * stack of levels. Most tests build a group from a list of columns, change it through its children
 * and compare its printed text, which shows the whole tree at once. Packed rows are compared with
 * bytes in hex, and refusals by their exact message. Damaged rows are unpacked into a new group
 * each time, so one refusal cannot affect the next.
 */
#include <gmock/gmock.h>

#include <memory>
#include <random>

#include "database/data/group.h"
#include "database/data/level_stack.h"
#include "database/data/row_format.h"
#include "support/expectations.h"
#include "support/rows.h"
#include "support/schemas.h"

namespace rkdb {
namespace {

Ref<RkDBGroupImpl> NewGroup(const std::vector<Column>& columns) {
  return MakeRef<RkDBGroupImpl>(NewSchema(columns));
}

std::string UnpackFailure(const std::vector<Column>& columns, const std::string& bytes) {
  return Raised([&] { UnpackGroup(AsBytes(bytes), *NewGroup(columns)); });
}

// Numbers too large for the type lose their high bits: 300 - 256 = 44 for a byte, 70000 - 65536 =
// 4464 for a word, and -1 keeps 30 bits as 1073741823. A dbtInt30 packs seven bits to a byte at
// first, low ones in front, with the high bit set when more follow: 128 becomes 80 01.
TEST(ValueTest, ConvertsCutsPrintsAndPacksByItsType) {
  const struct {
    RkDBValueType type;
    Variant given;
    Variant held;
    const char* text;
    const char* packed;
  } cases[] = {
      {dbtByte, 300, uint8_t{44}, "44", "2C"},
      {dbtWord, 70000, uint16_t{4464}, "4464", "70 11"},
      {dbtInteger, "-12", -12, "-12", "F4 FF FF FF"},
      {dbtLink, 2.5, 2, "2", "02 00 00 00"},
      {dbtInt30, 128, 128, "128", "80 01"},
      {dbtInt30, -1, 1073741823, "1073741823", "FF FF FF FF"},
      {dbtInt64, -2, int64_t{-2}, "-2", "FE FF FF FF FF FF FF FF"},
      {dbtDouble, "1.5", 1.5, "1.5", "00 00 00 00 00 00 F8 3F"},
      {dbtDouble, {}, 0.0, "0", "00 00 00 00 00 00 00 00"},
      {dbtString, "it's", "it's", "'it's'", "04 69 74 27 73"},
      {dbtString, 7, "7", "'7'", "01 37"},
      {dbtString, {}, "", "''", "00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    const auto value = MakeRef<RkDBValueImpl>(c.type);
    // An empty `given` stands for a value that was not set, so those cases check the default.
    if (!c.given.IsEmpty()) value->SetValue(c.given);
    // The refused null comes before the comparisons, which thus also show that it leaves the held
    // value alone.
    EXPECT_THROW(value->SetValue(Variant::Null()), ConversionError);
    EXPECT_EQ(value->GetValue(), c.held);
    EXPECT_EQ(value->AsText(), c.text);
    EXPECT_EQ(PackData(value), FromHex(c.packed));
  }
  EXPECT_EQ(MakeRef<RkDBValueImpl>(dbtLink)->GetValueType(), dbtInteger);
  EXPECT_EQ(Raised([] { MakeRef<RkDBValueImpl>(dbtGroup); }), "Invalid value type");
}

TEST(GroupTest, PrintsAndPacksItsFieldsInOrder) {
  const auto group = NewGroup({{"Id", dbtInteger},
                               {"Name", dbtString},
                               {"Tags[]", dbtString},
                               {"G", dbtGroup, {{"B", dbtByte}, {"None", dbtGroup}}}});
  EXPECT_EQ(group->AsText(), "( Id: 0, Name: '', Tags: [  ], G: ( B: 0, None: (  ) ) )");
  group->GetValueByName("Id")->SetValue(7);
  group->GetValueItem(1)->SetValue("ab");
  group->GetArrayByName("Tags")->SetCount(1);
  // The array is reached by another path than in the line before, and must be the same object.
  group->GetItemByName("Tags")->AsArray()->GetValueItem(0)->SetValue("x");
  group->GetGroupByName("G")->GetValueItem(0)->SetValue(9);
  EXPECT_EQ(MakeRef<RkDBDocumentImpl>(3, group)->AsText(),
            "DocID: 3, Data: ( Id: 7, Name: 'ab', Tags: [ 'x' ], G: ( B: 9, None: (  ) ) )");
  // Id takes four bytes, Name its length and "ab", Tags its count, then the length and text of
  // "x", and B one byte. The groups add no bytes of their own.
  EXPECT_EQ(PackData(group), FromHex("07 00 00 00 02 61 62 01 01 78 09"));
}

TEST(GroupTest, RefusesAChildOfAnotherKindOrPlace) {
  const auto group = NewGroup({{"V", dbtString}, {"A[]", dbtGroup, {{"B", dbtByte}}}});
  // With an element in place, the later call for a value at index 0 fails for its kind and not for
  // its range.
  group->GetArrayItem(1)->SetCount(1);
  EXPECT_EQ(Raised([&] { group->GetGroupItem(0); }), "Invalid operation");
  EXPECT_EQ(Raised([&] { group->GetGroupItem(1); }), "Invalid operation");
  EXPECT_EQ(Raised([&] { group->GetArrayItem(0); }), "Invalid operation");
  EXPECT_EQ(Raised([&] { group->GetValueItem(1); }), "Invalid operation");
  EXPECT_EQ(Raised([&] { group->GetArrayItem(1)->GetValueItem(0); }), "Invalid operation");
  EXPECT_EQ(Raised([&] { group->GetItem(2); }), "Range violation, value: 2, range: [0, 1]");
  EXPECT_EQ(Raised([&] { group->GetValueByName("v"); }), "Field \"v\" not found");
  EXPECT_EQ(Raised([&] { group->GetItem(0)->AsGroup(); }), "RkDBDataObject: invalid cast");
}

TEST(GroupTest, AChildOutlivesItsGroupWithoutKeepingTheSchema) {
  auto schema = NewSchema({{"S", dbtString}, {"A[]", dbtByte}, {"G", dbtGroup}});
  const Ref<RkPersistStructInfo> nested = schema->Fields()[2].SubStruct;
  // The move leaves the group with the schema's last reference; a copy kept here would keep the
  // schema alive past the reset below.
  auto group = MakeRef<RkDBGroupImpl>(std::move(schema));
  const Ref<IRkDBValue> value = group->GetValueItem(0);
  const Ref<IRkDBArray> array = group->GetArrayItem(1);
  EXPECT_NE(nested->Owner(), nullptr);
  group = nullptr;
  // The schema is gone although two children of the group are still held.
  EXPECT_EQ(nested->Owner(), nullptr);
  value->SetValue(std::string(100, 'x'));
  array->SetCount(2);
  EXPECT_EQ(value->GetValue(), std::string(100, 'x'));
  EXPECT_EQ(array->AsText(), "[ 0, 0 ]");
}

TEST(ArrayTest, GrowsShrinksAndReorders) {
  const auto array = MakeRef<RkDBArrayImpl>(RkDBFieldInfo{});
  EXPECT_EQ(Raised([&] { array->DeleteItem(0); }), "Range violation, value: 0, range: [0, -1]");
  for (int32_t i = 0; i < 4; ++i) {
    array->SetCount(i + 1);
    array->GetValueItem(i)->SetValue(i + 1);
  }
  // 1 2 3 4 becomes 4 2 3 1, and the deletion leaves 4 3 1. Index 3 is then out of range, so the
  // same exchange is refused.
  array->ExchangeItems(0, 3);
  array->DeleteItem(1);
  EXPECT_THROW(array->ExchangeItems(0, 3), Exception);
  EXPECT_THROW(array->SetCount(-1), Exception);
  EXPECT_THROW(array->GetGroupItem(0), Exception);
  EXPECT_EQ(array->AsText(), "[ 4, 3, 1 ]");
  array->SetCount(1);
  // The element that comes back is a new one: it prints 0 and not the 3 that was cut off.
  array->SetCount(2);
  EXPECT_EQ(array->AsText(), "[ 4, 0 ]");
}

TEST(RowFormatTest, ReadsBackExactlyWhatItPacked) {
  const auto schema = NewSchema(AllKindsOfColumn());
  const auto packed = MakeRef<RkDBGroupImpl>(schema);
  // One group takes the rows of all rounds, so anything left over from an earlier row would show
  // in the text.
  const auto unpacked = MakeRef<RkDBGroupImpl>(schema);
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    FillAtRandom(*packed, random);
    const std::string bytes = PackData(packed);
    // The remainder is less than the size, so at least the last byte is missing. An empty row
    // would make this a division by zero.
    EXPECT_EQ(UnpackFailure(AllKindsOfColumn(), bytes.substr(0, random() % bytes.size())),
              "Stream read error");
    EXPECT_EQ(UnpackFailure(AllKindsOfColumn(), bytes + 'x'),
              "BinaryRecUnpack: invalid data size was readed from stream");
    UnpackGroup(AsBytes(bytes), *unpacked);
    ASSERT_EQ(unpacked->AsText(), packed->AsText());
  }
}

TEST(RowFormatTest, MakesNoMoreElementsThanTheRowHasBytes) {
  const std::string huge_count = FromHex("FF FF FF FF 00");
  EXPECT_EQ(UnpackFailure({{"A[]", dbtByte}}, huge_count), "Stream read error");
  // A group without fields takes no bytes, so reading the elements would not run into the end of
  // the row; the count itself has to be checked.
  EXPECT_EQ(UnpackFailure({{"A[]", dbtGroup}}, huge_count), "Stream read error");
  EXPECT_EQ(UnpackFailure({{"S", dbtString}}, huge_count), "Stream read error");

  // Each inner count fits the bytes behind it, but they all count on the same ones.
  const std::string counts = FromHex("06 05 04 03 02 01 00");
  // Six groups are announced, and their own counts 5, 4, 3, 2, 1 and 0 use up the row exactly.
  // Taken singly, each count passes; together they ask for 15 inner elements from the same few
  // bytes.
  EXPECT_EQ(UnpackFailure({{"A[]", dbtGroup, {{"B[]", dbtGroup}}}}, counts), "Stream read error");
}

TEST(RowFormatTest, KeepsTheTreeInProportionToTheBytes) {
  const std::vector<Column> columns{{"A[]", dbtGroup, std::vector<Column>(300, {"G", dbtGroup})}};
  const std::string refusal = "The arrays of the row have too many fields for its size";
  // FF 7F is a count of 127 + 127 * 128 = 16383, which the 20000 bytes behind it would cover. At
  // 300 fields each, though, the elements would make almost five million objects.
  EXPECT_EQ(UnpackFailure(columns, FromHex("FF 7F") + std::string(20000, '\0')), refusal);

  const auto row = NewGroup(columns);
  row->GetArrayItem(0)->SetCount(900);
  // Packing has the same limit, so a row that could not be read back is not written either: here
  // 900 * 300 = 270000 fields without a byte of content.
  EXPECT_EQ(Raised([&] { PackData(row); }), refusal);
}

TEST(LevelStackTest, GivesBackTheLevelsInTurnAndEndsThoseLeftNearOrFar) {
  const auto held = std::make_shared<int>(0);
  {
    LevelStack<std::shared_ptr<int>, 2> levels;
    // Five levels go well past the 2 in the template argument, so the order must hold across that
    // boundary.
    for (int depth = 1; depth <= 5; ++depth) levels.push(std::make_shared<int>(depth));
    std::string popped;
    while (!levels.empty()) popped += std::to_string(*levels.pop());
    EXPECT_EQ(popped, "54321");
    for (int depth = 0; depth < 4; ++depth) levels.push(held);
    // Three levels are left for the destructor. A count of 1 afterwards shows that it released
    // them all, and that the popped one was released too.
    levels.pop();
  }
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace rkdb
