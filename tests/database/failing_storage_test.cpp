// Whenever a storage fails, the host gets an exception, and a safe database commits no half-made
// change: the failed call leaves no trace, or nothing is ever committed again.

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "database/lifecycle.h"
#include "frame/conversions.h"
#include "platform/file.h"
#include "storage/temporary_storage.h"
#include "support/container_fixture.h"
#include "support/database_model.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using Change = DatabaseModel::Change;
using enum Change::Kind;

// The workload: the schema, these changes with a flush between them, and the release.
constexpr Change kFirstChanges[] = {
    {kInsert}, {kUpdate, 6, true}, {kSetSortKey, 1}, {kSetManualSet, 1}, {kSetProperty}};
constexpr Change kSecondChanges[] = {{kInsertByStatement, 0, true},
                                     {kSetManualSet, 7},
                                     {kUpdateByStatement, 6},
                                     {kDelete, 2},
                                     {kSetSortKey, 6},
                                     {kClearManualSets},
                                     {kSetManualSet, 2},
                                     {kSetUserValue}};

// Runs the workload on a new safe database, and knows what may be found there afterwards.
class Host {
 public:
  // After a failure the host carries on, or else releases the database at once.
  explicit Host(bool carries_on) : carries_on_(carries_on) {}

  void Begin(const Ref<IRkPageStorage>& pages) {
    Ref<IRkPacketStorage> container;
    if (!Try([&] { container = RkCreatePacketStorage(pages, true, ""); })) return;
    may_find_ = {std::nullopt};
    Try([&] { db_ = LoadDatabase(container, DatabaseModel::Provider()); });
    if (!db_) return;
    DatabaseModel::CreateSchema(*db_);
    Make(kFirstChanges);
    if (GoesOn()) Flush();
  }

  void Finish() { Make(kSecondChanges); }

  // One that fails may yet have written its header.
  bool Flush() {
    if (!db_) return false;
    if (Try([&] { db_->Flush(); })) {
      EXPECT_FALSE(refused_);
      may_find_ = {model_};
      return true;
    }
    refused_ |= failure_.starts_with("Cannot commit after");
    if (!refused_) may_find_.emplace_back(model_);
    return false;
  }

  // On a storage that works again, the result of a flush is certain.
  void FlushAfterRepair() {
    if (!db_ || Flush()) return;
    EXPECT_TRUE(refused_) << failure_;
  }

  void Release() {
    if (db_ && !refused_) may_find_.emplace_back(model_);
    db_ = nullptr;
  }

  void CheckWhatIsLeft(const Ref<IRkPageStorage>& pages) const {
    if (may_find_.empty()) return;
    const auto db = LoadDatabase(RkOpenPacketStorage(pages), DatabaseModel::Provider());
    std::vector<std::string> differences;
    for (const std::optional<DatabaseModel>& state : may_find_) {
      const bool blank = db->GetTableCount() == 0 && db->GetIndexes()->GetCount() == 0;
      differences.push_back(state ? state->DifferenceFrom(*db) : blank ? "" : "the schema");
    }
    EXPECT_THAT(differences, testing::Contains("")) << failure_;
  }

  const std::string& failure() const { return failure_; }

 private:
  bool GoesOn() const { return db_ && (carries_on_ || failure_.empty()); }

  void Make(std::span<const Change> changes) {
    for (const Change& change : changes) {
      if (GoesOn()) Try([&] { model_.Make(change, db_.Get()); });
    }
  }

  bool Try(const std::function<void()>& call) {
    try {
      call();
      return true;
    } catch (const Exception& error) {
      failure_ = error.what();
      return false;
    }
  }

  const bool carries_on_;
  Ref<IRkDBDatabase> db_;
  DatabaseModel model_{3};                              // has the changes that did not raise
  std::vector<std::optional<DatabaseModel>> may_find_;  // nothing: before the schema
  std::string failure_;                                 // the last one
  bool refused_ = false;                                // a flush said that none will succeed
};

// Whether the failure lasts, and whether the host carries on.
class FailingStorageTest : public testing::TestWithParam<std::tuple<bool, bool>> {
 protected:
  // False when the workload has no step `n`. `failing` is `pages`, or the temporary storage.
  static bool FailStep(int64_t n, FailingPageStorage& failing, const Ref<IRkPageStorage>& pages) {
    SCOPED_TRACE(n);
    const auto [lasts, carries_on] = GetParam();
    failing.CountReads();
    lasts ? failing.FailFrom(n) : failing.FailAt(n);
    Host host(carries_on);
    host.Begin(pages);
    host.Finish();
    bool failed = false;
    if (carries_on && !host.failure().empty()) {
      failed = failing.Heal();
      host.FlushAfterRepair();
    }
    host.Release();
    failed |= failing.Heal();
    EXPECT_TRUE(failed || host.failure().empty()) << host.failure();
    host.CheckWhatIsLeft(pages);
    return failed;
  }

  static void ForEachStep(const std::function<bool(int64_t)>& fail_step) {
    int64_t n = 0;
    while (fail_step(n) && !HasFailure()) ++n;
    std::cout << n << " fault points\n";
  }
};

TEST_P(FailingStorageTest, OfTheDatabase) {
  ForEachStep([](int64_t n) {
    const auto pages = MakeRef<FailingPageStorage>();
    return FailStep(n, *pages, pages);
  });
}

TEST_P(FailingStorageTest, OfTheTemporaryObjects) {
  const Ref<IRkPacketStorage> usual = RkGetTemporaryPacketStorage(true);
  ForEachStep([](int64_t n) {
    const auto temporary = MakeRef<FailingPageStorage>();
    RkSetTemporaryPacketStorage(RkCreatePacketStorage(temporary, false, ""));
    return FailStep(n, *temporary, RkCreateMemPageStorage(kPageSize));
  });
  RkSetTemporaryPacketStorage(usual);
}

INSTANTIATE_TEST_SUITE_P(, FailingStorageTest, testing::Combine(testing::Bool(), testing::Bool()));

// Whether the file is mapped, and whether the host carries on.
class FileSizeLimitTest : public testing::TestWithParam<std::tuple<bool, bool>> {
 protected:
  // Whether the host met a failure. A late limit also keeps pages that exist from being written.
  bool FailsUnder(int64_t bytes, bool late) const {
    SCOPED_TRACE(bytes);
    const auto [mapped, carries_on] = GetParam();
    std::filesystem::remove(path);  // emptying it would wait for the disk
    std::optional<FileSizeLimit> limit;
    Host host(carries_on);
    if (!late) limit.emplace(bytes);
    host.Begin(OpenPageFile(path, omCreate, mapped));
    if (late) limit.emplace(bytes);
    host.Finish();
    if (carries_on) {
      host.Flush();
      limit.reset();
      host.FlushAfterRepair();
    }
    host.Release();
    limit.reset();
    host.CheckWhatIsLeft(OpenPageFile(path, omReadWrite, mapped));
    return !host.failure().empty();
  }

  const TempDir dir;
  const std::string path = dir.File("limited");
};

TEST_P(FileSizeLimitTest, IsAnExceptionWhereverItLies) {
  constexpr int64_t kEnough = 30 * kPageSize;
  for (int64_t bytes = 0; bytes < kEnough && !HasFailure(); bytes += kPageSize / 2) {
    EXPECT_TRUE(FailsUnder(bytes, false) || bytes > kEnough / 4);
    FailsUnder(bytes, true);
  }
  EXPECT_FALSE(FailsUnder(kEnough, false));
}

// The temporary storage in a file of its own, as a prefix given at start-up makes it.
TEST_P(FileSizeLimitTest, OfTheTemporaryFileIsAnExceptionToo) {
  const auto [mapped, carries_on] = GetParam();
  const Ref<IRkPacketStorage> usual = RkGetTemporaryPacketStorage(true);
  int32_t failures = 0;
  for (int64_t bytes = kPageSize; bytes < 12 * kPageSize && !HasFailure(); bytes += kPageSize / 2) {
    SCOPED_TRACE(bytes);
    const auto pages = RkCreateMemPageStorage(kPageSize);
    Host host(carries_on);
    {
      // A limit that comes first keeps the mapped file from growing ahead.
      const FileSizeLimit limit(bytes);
      RkSetTemporaryPacketStorage(
          RkCreatePacketStorage(OpenPageFile(path, omTemporary, mapped), false, ""));
      host.Begin(pages);
      host.Finish();
      if (carries_on) host.Flush();
    }
    failures += !host.failure().empty();
    if (carries_on) host.FlushAfterRepair();
    host.Release();
    host.CheckWhatIsLeft(pages);
  }
  RkSetTemporaryPacketStorage(usual);
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(, FileSizeLimitTest, testing::Combine(testing::Bool(), testing::Bool()));

// A Flush of a safe database that fails at any step, called again once the storage works, either
// commits every change, exactly, or is refused for good while the file keeps its last commit. A
// committed database goes on being changed, so that a page left both in use and free would show.
class RetriedFlushTest : public testing::TestWithParam<bool> {  // whether the file is mapped
 protected:
  Ref<IRkDBDatabase> Open(const std::string& file) const {
    return LoadDatabase(RkOpenPacketStorage(OpenPageFile(file, omReadWrite, GetParam())),
                        DatabaseModel::Provider());
  }

  // What a process killed now would leave.
  Ref<IRkDBDatabase> OpenAfterCrash() const {
    WriteWholeFile(crashed, ReadWholeFile(path));
    return Open(crashed);
  }

  const TempDir dir;
  const std::string path = dir.File("safe");
  const std::string crashed = dir.File("crashed");
};

TEST_P(RetriedFlushTest, CommitsEveryChangeOrIsRefusedForGood) {
  constexpr int kChanges = 3;
  int repeated = 0;
  int refused = 0;
  for (int64_t step = 0;; ++step) {
    SCOPED_TRACE(step);
    std::filesystem::remove(path);
    auto pages = MakeRef<FailingPageStorage>(OpenPageFile(path, omCreate, GetParam()));
    Ref<IRkDBDatabase> db =
        LoadDatabase(RkCreatePacketStorage(pages, true, ""), DatabaseModel::Provider());
    DatabaseModel::CreateSchema(*db);
    DatabaseModel model(1);
    for (int i = 0; i < kChanges; ++i) model.ChangeAtRandom(db.Get());
    db->Flush();
    const DatabaseModel flushed = model;
    for (int i = 0; i < kChanges; ++i) model.ChangeAtRandom(db.Get());

    pages->CountReads();
    pages->FailAt(step);
    const std::string failure = Raised([&] { db->Flush(); });
    if (!pages->Heal()) break;
    ASSERT_EQ(failure, FailingPageStorage::kMessage);
    const std::string retry = Raised([&] { db->Flush(); });
    const bool committed = retry == kNothingRaised;
    ++(committed ? repeated : refused);
    if (!committed) {
      EXPECT_EQ(retry, "Cannot commit after a change that failed half-way: reopen the file");
    }
    EXPECT_EQ((committed ? model : flushed).DifferenceFrom(*OpenAfterCrash()), "");
    if (committed) {
      for (int i = 0; i < kChanges; ++i) model.ChangeAtRandom(db.Get());
      db->Flush();
    }
    db = nullptr;
    pages = nullptr;
    EXPECT_EQ((committed ? model : flushed).DifferenceFrom(*Open(path)), "");
  }
  EXPECT_GT(repeated, 0);
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(, RetriedFlushTest, testing::Bool());

// A plain database has no commit to fall back on. Once a Flush has failed, its release leaves a
// file that does not open, until a later Flush succeeds and leaves every row whole.
class PlainFlushTest : public testing::TestWithParam<bool> {  // whether the file is mapped
 protected:
  struct Run {
    DatabaseModel model{3};      // has the changes that did not raise
    bool change_failed = false;  // on a plain database, one may leave a part of itself
    std::vector<bool> flushes;   // whether each succeeded
  };

  // Both sets of changes with a Flush after each, and one more after a failure. A late limit comes
  // after the changes, so that only the Flush meets it. The host releases the database under the
  // limit, or else it `retries`: it flushes once more when the space has come back.
  Run RunUnder(int64_t bytes, bool late, bool retries) const {
    std::filesystem::remove(path);
    Run run;
    std::optional<FileSizeLimit> limit;
    if (!late) limit.emplace(bytes);
    Ref<IRkDBDatabase> db =
        LoadDatabase(RkCreatePacketStorage(OpenPageFile(path, omCreate, GetParam()), false, ""),
                     DatabaseModel::Provider());
    const auto make = [&](std::span<const Change> changes) {
      for (const Change& change : changes) {
        run.change_failed |= Raised([&] { run.model.Make(change, db.Get()); }) != kNothingRaised;
      }
    };
    const auto flush = [&] {
      run.flushes.push_back(Raised([&] { db->Flush(); }) == kNothingRaised);
      return run.flushes.back();
    };
    DatabaseModel::CreateSchema(*db);
    make(kFirstChanges);
    if (!flush()) flush();
    make(kSecondChanges);
    if (late) limit.emplace(bytes);
    if (!flush()) flush();
    if (retries) {
      limit.reset();
      flush();
    }
    db = nullptr;
    return run;
  }

  const TempDir dir;
  const std::string path = dir.File("plain");
};

TEST_P(PlainFlushTest, FailedLeavesAFileThatDoesNotOpenUntilOneSucceeds) {
  int32_t refused = 0;
  for (int64_t bytes = 2 * kPageSize; bytes < 30 * kPageSize && !HasFailure();
       bytes += kPageSize / 2) {
    for (const bool late : {false, true}) {
      for (const bool retries : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << bytes << (late ? " late" : "") << (retries ? " retried" : ""));
        const Run run = RunUnder(bytes, late, retries);
        EXPECT_TRUE(run.flushes.back() || !retries);
        Ref<IRkDBDatabase> db;
        const std::string failure = Raised([&] {
          db = LoadDatabase(RkOpenPacketStorage(OpenPageFile(path, omReadWrite, GetParam())),
                            DatabaseModel::Provider());
        });
        if (!run.flushes.back()) {
          ++refused;
          EXPECT_EQ(failure, "Invalid StartPage CRC");
          continue;
        }
        ASSERT_EQ(failure, kNothingRaised);
        const Ref<IRkDBTable> table = db->GetTableByName(DatabaseModel::kTableName);
        for (const int32_t id : Members(*table->GetExistingRows())) {
          EXPECT_TRUE(table->GetDocument(id)) << id;
        }
        if (!run.change_failed) {
          EXPECT_EQ(run.model.DifferenceFrom(*db), "");
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(, PlainFlushTest, testing::Bool());

// A table update that fails part-way on a safe database: applied again, it makes the rows whole,
// or else no later Flush succeeds and the file keeps the rows it had. One that raises nothing
// may yet be refused at the Flush.
TEST(FailingStorageUpdateTest, AppliedAgainOrRefusedForGood) {
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  const Ref<IRkDBDatabase> wanted_db =
      LoadDatabase(RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, ""),
                   DatabaseModel::Provider());
  DatabaseModel::CreateSchema(*wanted_db);
  DatabaseModel wanted(7);
  for (int i = 0; i < 30; ++i) wanted.ChangeAtRandom(wanted_db.Get());
  for (const bool lasts : {false, true}) {
    for (int64_t n = 0, failed = true; failed && !HasFailure(); ++n) {
      SCOPED_TRACE(n);
      const auto pages = MakeRef<FailingPageStorage>();
      Ref<IRkDBDatabase> db =
          LoadDatabase(RkCreatePacketStorage(pages, true, ""), DatabaseModel::Provider());
      DatabaseModel::CreateSchema(*db);
      DatabaseModel model(3);
      for (int i = 0; i < 30; ++i) model.ChangeAtRandom(db.Get());
      db->Flush();
      const Ref<IRkDBTable> table = db->GetTableByName(DatabaseModel::kTableName);
      const std::string update =
          utils->MakeUpdate(table, wanted_db->GetTableByName(DatabaseModel::kTableName));
      pages->CountReads();
      lasts ? pages->FailFrom(n) : pages->FailAt(n);
      const std::string failure = Raised([&] { utils->ApplyUpdate(table, update); });
      failed = pages->Heal();
      // Old bytes that cannot be freed cost only the commit, not the change.
      const bool applied = failure == "(nothing raised)";
      if (failed && !applied &&
          Raised([&] { utils->ApplyUpdate(table, update); }) == "(nothing raised)" &&
          Raised([&] { db->Flush(); }) == "(nothing raised)") {
        EXPECT_EQ(wanted.RowDifferenceFrom(*db), "") << failure;
      } else if (failed) {
        db = nullptr;
        const auto back = LoadDatabase(RkOpenPacketStorage(pages), DatabaseModel::Provider());
        EXPECT_EQ(model.DifferenceFrom(*back), "") << failure;
      } else {
        EXPECT_EQ(wanted.RowDifferenceFrom(*db), "");
      }
    }
  }
}

// A copy that runs out of room raises and leaves no database that could pass for the source.
TEST(OptimisingTest, GivesAWholeCopyOrAnExceptionWhereverTheLimitLies) {
  const TempDir dir;
  const std::string source = dir.File("source");
  DatabaseModel model(3);
  {
    const Ref<IRkDBDatabase> db = RkCreateDatabase(source, true, DatabaseModel::Provider());
    DatabaseModel::CreateSchema(*db);
    for (const Change& change : kFirstChanges) model.Make(change, db.Get());
    for (const Change& change : kSecondChanges) model.Make(change, db.Get());
  }
  std::string outcomes;  // "x" for an exception, "+" for a copy
  for (int64_t bytes = 0; !outcomes.ends_with('+') && !HasFailure(); bytes += kPageSize / 2) {
    SCOPED_TRACE(bytes);
    const std::string copy = dir.File("copy" + std::to_string(bytes));
    const bool raised = [&] {
      const FileSizeLimit limit(bytes);
      return Raised([&] { RkOptimiseDatabase(source, copy, DatabaseModel::Provider()); }) !=
             "(nothing raised)";
    }();
    outcomes += raised ? 'x' : '+';
    if (!FileExists(ForceDatabaseExt(copy))) continue;
    const Ref<IRkDBDatabase> db = RkOpenDatabase(copy, true, DatabaseModel::Provider());
    if (raised) {
      EXPECT_EQ(db->GetTableCount(), 0);
    } else {
      EXPECT_EQ(model.DifferenceFrom(*db), "");
    }
  }
  EXPECT_THAT(outcomes, testing::EndsWith("x+"));
  EXPECT_EQ(model.DifferenceFrom(*RkOpenDatabase(source, false, DatabaseModel::Provider())), "");
}

}  // namespace
}  // namespace rkdb
