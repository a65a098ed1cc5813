// What a database with every kind of index should hold after a run of random changes. It sees only
// the public headers.
//
//   DatabaseModel::CreateSchema(*db);  // opened with DatabaseModel::Provider()
//   DatabaseModel model(seed);
//   model.ChangeAtRandom(db.Get());
//   EXPECT_EQ(model.DifferenceFrom(*db), "");
#pragma once

#include <rkdb/rkdb.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace rkdb {

// Pushes every page out of the cache that the bit arrays of all databases share.
void EvictBitPages();

class DatabaseModel {
 public:
  static constexpr std::string_view kTableName = "Item";

  // One changing call. What it stores is drawn at random.
  struct Change {
    enum Kind {
      kInsert,
      kInsertByStatement,
      kUpdate,
      kUpdateByStatement,
      kDelete,
      kSetSortKey,
      kSetManualSet,
      kSetProperty,
      kSetUserValue,
      kClearManualSets,
    };

    Kind kind;
    int32_t id = 0;         // of the row; an insertion takes the lowest free one
    bool long_row = false;  // longer than a packet
  };

  // Compresses rows, and computes the values of the EXTERNAL index.
  static Ref<IRkDBClientCallbackProvider> Provider();

  // Makes the table and its indexes in a new database.
  static void CreateSchema(IRkDBDatabase& db, bool compressed = false);

  // The same seed gives the same changes. A copy of a model remembers a state.
  explicit DatabaseModel(uint32_t seed) : random_(seed) {}

  // Makes one change in `db` and the model; with null, only in the model. When `db` raises, the
  // model keeps its content.
  void Make(const Change& change, IRkDBDatabase* db);
  void ChangeAtRandom(IRkDBDatabase* db);

  // The first thing in which `db` differs; empty when there is none.
  std::string DifferenceFrom(IRkDBDatabase& db) const;

  // The same for the rows alone, and for the indexes that they feed.
  std::string RowDifferenceFrom(IRkDBDatabase& db) const;

 private:
  using RowIds = std::vector<int32_t>;  // ascending

  struct Row {
    void Fill(IRkDBGroup& group) const;
    std::string AsLiterals() const;
    std::string AsText() const;

    int32_t category = 0;
    std::string key;
    std::vector<std::string> title;  // its words
    std::vector<int32_t> tags;
    std::string note;
  };

  int32_t Draw(int32_t count) { return static_cast<int32_t>(random_() % count); }
  Row DrawRow(bool long_row);
  int32_t LowestFreeRowId() const;
  void ChangeRow(const Change& change, IRkDBDatabase* db);
  void SetManualSet(int32_t id, IRkDBDatabase* db);

  template <class Predicate>
  RowIds RowsWhere(Predicate matches) const;
  void CheckRows(IRkDBTable& table) const;
  void CheckValueIndexes(IRkDBIndexCollection& indexes, IRkDBTable& table) const;
  void CheckStringIndexes(IRkDBIndexCollection& indexes) const;
  void CheckHostData(IRkDBDatabase& db) const;

  std::minstd_rand random_;
  std::map<int32_t, Row> rows_;
  std::map<int32_t, int32_t> sort_keys_;
  std::map<int32_t, RowIds> manual_sets_;
  std::string property_;
  int32_t user_value_ = 0;
};

}  // namespace rkdb
