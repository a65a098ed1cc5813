/*
 * Checks that the difference between two tables can be written as a string of bytes and applied to
 * the old table to make it equal to the new one. MakeUpdate compares the stored rows, and
 * ApplyUpdate replays the result as ordinary deletions and updates, so listeners and change counts
 * see them. Malformed updates must raise without changing the table.
 */
#include <gmock/gmock.h>

#include <map>
#include <random>

#include "support/expectations.h"
#include "support/log_capture.h"
#include "support/rows.h"
#include "support/schemas.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Rows are stored as raw bytes, one for the single byte column, and each adds one to the change
// count.
Ref<RkPersistTable> TableOf(const std::map<int32_t, uint8_t>& rows) {
  const auto table = NewTable({{"B", dbtByte}});
  for (const auto& [row_id, value] : rows) table->UpdateBinary(row_id, {std::string(1, value)});
  return table;
}

class TableUpdateTest : public testing::Test {
 protected:
  void SetUp() override { RkDBDataUtils(utils); }

  Ref<IRkDBDataUtils> utils;
};

TEST_F(TableUpdateTest, ListsTheDeletedAndThenTheChangedRows) {
  const auto old_table = TableOf({{1, 1}, {2, 2}, {3, 3}});
  const auto new_table = TableOf({{2, 2}, {3, 9}, {200, 4}});
  const std::string update = utils->MakeUpdate(old_table, new_table);
  // After the format number 01 come the deleted ids, ended by 00, then id, length and bytes of the
  // changed rows, again ended by 00. Row 2 is equal in both and left out. C8 01 is 200: 72 from
  // the low seven bits of C8, plus 1 times 128.
  EXPECT_EQ(update, FromHex("01  01 00  03 01 09  C8 01 01 04  00"));

  std::vector<std::string> heard;
  old_table->AddListener("B",
                         MakeRef<TextListener>([&](const auto& text) { heard.push_back(text); }));
  const LogCapture log;
  utils->ApplyUpdate(old_table, update + "more");
  // The old table starts at 3 changes. Deleting row 1 makes 4, replacing row 3 counts twice and
  // makes 6, and adding row 200 makes 7.
  EXPECT_THAT(heard, ElementsAre("1 #4 1 > -", "3 #6 3 > 9", "200 #7 - > 4"));
  EXPECT_THAT(log.Lines(llDebug), ElementsAre(HasSubstr("stream additional contains data")));
  // Equal tables give an empty update, which ApplyUpdate refuses, so a caller has to test for it
  // first.
  EXPECT_EQ(utils->MakeUpdate(old_table, new_table), "");
}

TEST_F(TableUpdateTest, TurnsOneCompressedTableIntoAnother) {
  std::mt19937 random(5);
  // Both tables draw from one generator and so differ. With 60 draws from 100 ids each also has
  // gaps, which the comparison below covers.
  const auto random_table = [&] {
    const auto table = NewTable(AllKindsOfColumn(), RkGetTemporaryPacketStorage(true), true);
    table->SetRowCompression(MakeRef<ReversingCompression>());
    for (int i = 0; i < 60; ++i) {
      const Ref<IRkDBDocument> document = table->GetOrCreateDocument(1 + random() % 100);
      FillAtRandom(*document->GetData(), random);
      table->Update(document);
    }
    return table;
  };
  const auto table = random_table();
  const auto wanted = random_table();
  utils->ApplyUpdate(table, utils->MakeUpdate(table, wanted));
  for (int32_t row_id = 1; row_id <= 100; ++row_id) {
    ASSERT_EQ(DataText(table->GetRowData(row_id, "")), DataText(wanted->GetRowData(row_id, "")));
  }
}

TEST_F(TableUpdateTest, ABadUpdateStoresNothingBad) {
  const auto table = TableOf({{1, 1}});
  // In order: no format number, an unknown format, a missing second list, an id above the highest,
  // a length beyond the data, a row of no bytes, and two bytes for a one-byte row.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Stream read error"},
      {"02 01 00 00", "Invalid update format: 2"},
      {"01 05 00", "Stream read error"},
      {"01 FF FF FF FF 00 00", "Invalid nRec: 3FFFFFFF"},
      {"01 00 01 FF FF FF FF 07", "Stream read error"},
      {"01 00 01 00 00", "Stream read error"},
      {"01 00 01 02 07 07 00", "BinaryRecUnpack: invalid data size was readed from stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Raised([&] { utils->ApplyUpdate(table, FromHex(c.first)); }), c.second) << c.first;
  }
  EXPECT_EQ(table->GetChangeCount(), 1);
  EXPECT_THROW(utils->ApplyUpdate(nullptr, "x"), InvalidCastError);
  EXPECT_THROW(utils->MakeUpdate(table, nullptr), InvalidCastError);
}

}  // namespace
}  // namespace rkdb
