// Threads that each use their own database and their own temporary objects. They still share the
// cache of bit pages, the temporary storage, the marking engine and the logger.

#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/database_model.h"
#include "support/expectations.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

constexpr int kRounds = 8;

struct CountingLogger : Implements<IRkLogger> {
  void Log(TRkLogLevel level, std::string_view /*text*/) override {
    // Relaxed, so that logging does not order the threads and hide their races.
    if (level == llInfo) lines.fetch_add(1, std::memory_order_relaxed);
  }

  std::atomic<int> lines = 0;
};

// Takes objects from any thread, for another one to release.
class Bin {
 public:
  void Add(Ref<IRkInterface> object) {
    const std::scoped_lock lock(mutex_);
    objects_.push_back(std::move(object));
  }

  void Empty() {
    std::vector<Ref<IRkInterface>> objects;
    const std::scoped_lock lock(mutex_);
    objects.swap(objects_);
  }

 private:
  std::mutex mutex_;
  std::vector<Ref<IRkInterface>> objects_;
};

// Each round has a file of its own, which stays open until the last of its rows is released.
void UseDatabases(const TempDir& dir, int number, Bin& bin) {
  for (int round = 0; round < kRounds; ++round) {
    const int seed = number * kRounds + round + 1;
    Ref<IRkDBDatabase> db;
    RkDBCreate(dir.File(std::to_string(seed)),
               {.Safe = round % 2 == 0, .Provider = DatabaseModel::Provider()}, db);
    DatabaseModel::CreateSchema(*db, number == 0);
    DatabaseModel model(seed);
    for (int step = 1; step <= 100; ++step) {
      model.ChangeAtRandom(db.Get());
      bin.Add(db->GetTable(0)->GetOrCreateDocument(1));
      bin.Add(db->GetIndexes()->GetBitIndex("Cats")->GetBits(1));
      if (step % 30 == 0) db->Flush();
    }
    ASSERT_EQ(model.DifferenceFrom(*db), "") << seed;
    bin.Add(db->GetTable(0));
    bin.Add(db->GetIndexes());
  }
}

// More pages than the cache holds, so the databases' pages are written by this thread.
void UseTemporaryObjects() {
  Ref<IRkBitArray> bits;
  RkAllocBitArray(bits);
  std::vector<int32_t> members;
  for (int32_t i = 0; i < 600; ++i) members.push_back(i * 10'000);
  for (const int32_t member : members) bits->SetBit(member, true);
  ASSERT_EQ(Members(*bits->Clone()), members);
}

void Mark() {
  std::string marked;
  RkDBMarkDocumentRelevance("<p>A white whale</p>", "html", "wh*", "[\1]", marked);
  ASSERT_EQ(marked, "<p>A [white] [whale]</p> ");
}

TEST(ThreadsTest, EachWithItsOwnDatabaseMarkingOrTemporaryObjects) {
  const TempDir dir;
  const auto counter = MakeRef<CountingLogger>();
  Ref<IRkLogger> logger = counter;
  Rk_SetInternalPtr2(&logger, GetMemoryManager().GetMem);
  Bin bin;
  {
    // These go on until the databases are done.
    std::vector<std::jthread> others;
    for (const std::function<void()>& work : std::initializer_list<std::function<void()>>{
             UseTemporaryObjects, UseTemporaryObjects, Mark, Mark, [&] { bin.Empty(); }}) {
      others.emplace_back([work](const std::stop_token& stop) {
        do {
          work();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (!stop.stop_requested() && !HasFailure());
      });
    }
    std::vector<std::jthread> writers;
    for (int number = 0; number < 3; ++number) {
      writers.emplace_back([&, number] { UseDatabases(dir, number, bin); });
    }
  }
  bin.Empty();
  Rk_SetInternalPtr2(nullptr, GetMemoryManager().GetMem);
  EXPECT_GT(counter->lines, 0);
}

}  // namespace
}  // namespace rkdb
