/*
 * Applies random changes to a database and to a model of it side by side, and compares the two
 * after crashes, reopens, optimising and table updates. Each test runs for all four pairs of the
 * two flags. The database and the model must change together through Change, or later comparisons
 * fail.
 */
#include <filesystem>
#include <tuple>

#include "host/database_fixture.h"

namespace rkdb {
namespace {

// Safe, and compressed.
class ModelTest : public DatabaseFixture,
                  public testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  ModelTest() {
    Create(std::get<0>(GetParam()));
    DatabaseModel::CreateSchema(*db, std::get<1>(GetParam()));
  }

  void Change(int count) {
    while (count-- > 0) model.ChangeAtRandom(db.Get());
  }

  // Goes on in an optimised copy of the database.
  void Optimise() {
    const Guid guid = db->GetGUID();
    // The database is closed first, so that the bytes read next are the finished file and the
    // optimised copy can take its place.
    db = nullptr;
    const std::string source = ReadWholeFile(path);
    RkDBOptimise(path, dir.File("compact"), provider);
    EXPECT_TRUE(ReadWholeFile(path) == source);
    std::filesystem::rename(dir.File("compact.rkd"), path);
    Reopen();
    EXPECT_EQ(db->GetGUID(), guid);
  }

  DatabaseModel model{7};
};

TEST_P(ModelTest, RowsAndIndexesAgreeThroughFlushesReopensAndOptimising) {
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Change(60);
    ASSERT_EQ(model.DifferenceFrom(*db), "");
    if (round % 3 == 0) {
      db->Flush();
      ASSERT_EQ(model.DifferenceFrom(*OpenAfterCrash()), "");
    } else {
      Reopen(false);
      ASSERT_EQ(model.DifferenceFrom(*db), "");
      Reopen();
    }
    if (round == 7 || round == 9) Optimise();
  }
}

TEST_P(ModelTest, ATableUpdateTurnsOneTableIntoTheOther) {
  Change(200);
  db->Flush();
  const Ref<IRkDBDatabase> earlier = OpenAfterCrash();
  // A copy from the moment of the flush, since the model itself moves on with the next 200
  // changes.
  const DatabaseModel earlier_model = model;
  Change(200);

  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  utils->ApplyUpdate(db->GetTable(0), utils->MakeUpdate(db->GetTable(0), earlier->GetTable(0)));
  EXPECT_EQ(earlier_model.RowDifferenceFrom(*db), "");
  EXPECT_NE(model.RowDifferenceFrom(*db), "");
}

INSTANTIATE_TEST_SUITE_P(, ModelTest, testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
}  // namespace rkdb
