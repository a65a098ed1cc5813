#include <gmock/gmock.h>
#include <rkdb/rkdb.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "host/database_fixture.h"
#include "support/child_process.h"

namespace rkdb {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

constexpr int kHostExitCode = 42;

// `prepare` runs in the new process before it becomes the host.
ChildProcess::Outcome RunHost(const std::string& host, const std::string& task,
                              const std::string& argument = "", void (*prepare)() = nullptr) {
  return ChildProcess([&] {
           if (prepare) prepare();
           return Exec({HOST_FOLDER "/" + host, task, argument});
         })
      .Wait();
}

void ExpectGreeting(const ChildProcess::Outcome& outcome, const std::string& heap_owner) {
  EXPECT_EQ(outcome.exit_code, kHostExitCode);
  EXPECT_THAT(outcome.output,
              MatchesRegex("197401, heap of the " + heap_owner +
                           "\nlog 2: Debug message at [0-9A-F]+ : TemporaryPacketStorage is NULL"
                           "\ncaught: TemporaryPacketStorage is NULL\n"));
}

TEST(ProcessTest, WhoeverStartsFirstOwnsTheHeapAndTheHostKeepsItsExitStatus) {
  ExpectGreeting(RunHost("linked_host", "greet"), "library");
  ExpectGreeting(RunHost("loading_host", "greet"), "host");
}

TEST(ProcessTest, AHostWithAnotherHeapIsStoppedWithAFailure) {
  const ChildProcess::Outcome outcome = RunHost("loading_host", "load-on-another-thread");
  EXPECT_EQ(outcome.exit_code, EXIT_FAILURE);
  EXPECT_EQ(outcome.output, "Error: RKUTILS: MEMORY MANAGER NOT MATCH\n");
}

TEST(ProcessTest, AnEarlierProgramCannotSupplyTheHeap) {
  const auto plant_block = [] {
    const std::string name = "RkShareMem-Thread-4294967294-ThreadId-%d" + std::to_string(getpid());
    const std::string garbage(1024, 'x');
    if (write(memfd_create(name.c_str(), 0), garbage.data(), garbage.size()) < 0) std::abort();
  };
  ExpectGreeting(RunHost("linked_host", "greet", "", plant_block), "library");
}

TEST(ProcessTest, ATracerIsNoDebugger) {
  const auto ask_to_be_traced = [] {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check cannot run under a tracer
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  };
  ExpectGreeting(RunHost("linked_host", "greet", "", ask_to_be_traced), "library");
}

TEST(ProcessTest, ADatabaseInAGlobalIsSavedAtExit) {
  for (const char* host : {"linked_host", "loading_host"}) {
    const TempDir dir;
    const ChildProcess::Outcome outcome = RunHost(host, "leave-open", dir.File("db"));
    ASSERT_EQ(outcome.exit_code, kHostExitCode) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("log 1: RkDBInitialize allready called\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("db01"))) << "the temporary file stayed";

    Ref<IRkDBDatabase> db;
    RkDBOpen(dir.File("db"), false, nullptr, db);
    EXPECT_EQ(db->GetIndexes()->GetStringIndex("Names")->Search("wor*", idx_smWords, {})->First(),
              1);
  }
}

using ForkTest = DatabaseFixture;

TEST_F(ForkTest, AChildNeitherSpoilsNorHoldsTheDatabaseOfItsParent) {
  DatabaseModel model(1);
  const auto change = [&] {
    for (int i = 0; i < 100; ++i) model.ChangeAtRandom(db.Get());
  };
  DatabaseModel::CreateSchema(*db);
  change();
  ChildProcess child([&] {
    std::cout << Query("INSERT INTO Item VALUES (1)") << std::flush;
    db = nullptr;  // as `exit` would
    return 0;
  });
  EXPECT_EQ(child.Wait().output, "The file is open for writing in a parent process");
  change();

  ChildProcess idler(pause);
  EXPECT_NO_THROW(Reopen());
  idler.Kill();
  idler.Wait();
  Reopen();
  EXPECT_EQ(model.DifferenceFrom(*db), "");
}

}  // namespace
}  // namespace rkdb
