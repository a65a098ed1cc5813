// A safe database whose writer is killed reopens at its last commit, or at the one in flight.
// RKDB_KILLS is the number of kills for each of the two page storages.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iostream>
#include <map>
#include <random>

#include "host/database_fixture.h"
#include "host/kill/writer_protocol.h"
#include "support/child_process.h"

namespace rkdb {
namespace {

constexpr int kKillsPerFile = 20;
constexpr int kPhasesToChooseFrom = 9;  // a whole session, and the start of the next
constexpr double kLongestDelay = 3000;  // in microseconds

// The parameter says whether files are mapped.
class KillTest : public DatabaseFixture, public testing::WithParamInterface<bool> {
 protected:
  void StartFile(int new_seed) {
    seed = new_seed;
    Create(true);
    DatabaseModel::CreateSchema(*db, seed % 2 == 0);
    db = nullptr;
    model = DatabaseModel(seed);
    commits = 0;
  }

  // Short delays are as likely as long ones, since some phases are far shorter than others.
  ChildProcess::Outcome RunWriter() {
    const double delay = std::pow(kLongestDelay, std::uniform_real_distribution()(random));
    std::vector<std::string> command{WRITER, path};
    for (const int number : {seed, commits, static_cast<int>(random() % kPhasesToChooseFrom),
                             static_cast<int>(delay)}) {
      command.push_back(std::to_string(number));
    }
    if (!GetParam()) command.emplace_back("-nomapfiles");
    return ChildProcess([&] { return Exec(command); }).Wait();
  }

  void CountCommit() {
    MakeTransaction(model, nullptr);
    ++commits;
  }

  // Only reads, so that the next writer gets the file as the kill left it.
  void KillAndCheck() {
    const auto [exit_code, phases] = RunWriter();
    ASSERT_EQ(exit_code, 128 + SIGKILL) << phases;
    for (auto left = std::ranges::count(phases, kCommitted); left > 0; --left) CountCommit();
    const char phase = phases.back();
    ++kills_in[phase];
    Reopen(false);
    if ((phase == kFlushing || phase == kClosing) && !model.DifferenceFrom(*db).empty()) {
      CountCommit();
      ++committed_in_flight;
    }
    ASSERT_EQ(model.DifferenceFrom(*db), "") << "seed " << seed << ", " << phases;
    db = nullptr;
  }

  bool EveryPhaseWasHit() {
    return kills_in[kOpening] && kills_in[kChanging] && kills_in[kFlushing] && kills_in[kClosing];
  }

  std::mt19937 random{GetParam()};
  int seed = 0;
  DatabaseModel model{0};
  int commits = 0;
  std::map<char, int> kills_in;
  int committed_in_flight = 0;
};

TEST_P(KillTest, TheFileReopensAtACommitAndWorkGoesOn) {
  for (int kill = 0; kill < Setting("RKDB_KILLS", 40) || !EveryPhaseWasHit(); ++kill) {
    if (kill % kKillsPerFile == 0) StartFile(1 + kill / kKillsPerFile);
    ASSERT_NO_FATAL_FAILURE(KillAndCheck()) << "kill " << kill;
  }
  std::cout << "Killed while opening " << kills_in[kOpening] << ", changing " << kills_in[kChanging]
            << ", flushing " << kills_in[kFlushing] << ", closing " << kills_in[kClosing]
            << "; found committed in flight " << committed_in_flight << '\n';
}

INSTANTIATE_TEST_SUITE_P(, KillTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Mapped" : "Cached"; });

}  // namespace
}  // namespace rkdb
