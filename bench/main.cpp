// Times rkdbcore beside its peer on the same data, and checks that both give the same answers.
//
//   rkdb_bench [scale [rounds]]

#include <rkdb/rkdb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "contender.h"
#include "heap_meter.h"

namespace bench {
namespace {

constexpr const char* kFileName = "bench-data";
// The grown runs need no more data, because Dataset::RowOf starts again after the last row.
constexpr int32_t kGrowthFactor = 5;
constexpr double kMegabyte = 1 << 20;

struct Workload {
  // Also the key of the results, so it must be unique within a list. The grown inserts share their
  // names with the plain ones on purpose: Compare looks up both by one name.
  const char* name;
  // Only printed beside the ratio; missing it does not change the exit code.
  double goal;  // for the ratio of the two times
  // The measured time is divided by this, so it must equal the number of steps that `run` takes.
  size_t operations;
  std::function<void(Contender&, Answer&)> run;
  std::function<void(Contender&)> prepare = nullptr;  // not timed
  bool verify_by_scan = false;                        // not timed: it changes rows
};

using Workloads = std::vector<Workload>;

// The table is created in `prepare`, so each insert workload starts from an empty one and the
// creation stays out of the time.
Workload InsertWorkload(bool indexed, int32_t rows) {
  return {indexed ? "indexed-insert" : "insert",
          indexed ? 1.5 : 1.0,
          static_cast<size_t>(rows),
          [rows](Contender& contender, Answer&) { contender.Insert(rows); },
          [indexed](Contender& contender) { contender.CreateTable(kFileName, indexed); },
          true};
}

// These methods give no answer of their own. The scan afterwards puts the table they leave into
// the digest, which is how a wrong change shows.
Workload ChangeWorkload(const char* name, double goal, size_t rows, void (Contender::*change)()) {
  return {name,    goal, rows, [change](Contender& contender, Answer&) { (contender.*change)(); },
          nullptr, true};
}

// Each works on what those before it have left.
Workloads AllWorkloads(const Dataset& data) {
  // The order matters. Everything up to "commit" runs on the table without indexes;
  // "indexed-insert" then replaces it with the indexed one that the queries need, and "key"
  // readies what the queries after it use as well.
  return {
      InsertWorkload(false, static_cast<int32_t>(data.rows.size())),
      {"read", 1.0, data.read_ids.size(), &Contender::Read},
      {"scan", 2.0, data.rows.size(), &Contender::Scan},
      ChangeWorkload("update", 1.0, data.update_ids.size(), &Contender::Update),
      ChangeWorkload("statement", 1.0, data.statements.size(), &Contender::Statement),
      ChangeWorkload("commit", 3.0, data.commits, &Contender::Commit),
      InsertWorkload(true, data.indexed_rows),
      {"key", 15, data.keys.size(), &Contender::Key, &Contender::PrepareQueries},
      {"filter", 0.1, data.filters.size(), &Contender::Filter},
      {"word", 2.0, data.words.size(), &Contender::Word},
      {"prefix", 0.3, data.prefixes.size(), &Contender::Prefix},
      {"contains", 0.2, data.infixes.size(), &Contender::Contains},
      {"mark", 4.0, static_cast<size_t>(data.markings), &Contender::Mark},
      {"combine", 4.0, static_cast<size_t>(data.combinations), &Contender::Combine},
  };
}

Workloads GrownWorkloads(const Dataset& data) {
  return {InsertWorkload(false, static_cast<int32_t>(data.rows.size()) * kGrowthFactor),
          InsertWorkload(true, data.indexed_rows * kGrowthFactor)};
}

struct Result {
  // Needs at least one round, which main sees to. For an even number it takes the upper of the two
  // middle values: of four rounds, the third smallest.
  double Median() const {
    std::vector<double> sorted = microseconds;
    std::ranges::sort(sorted);
    return sorted[sorted.size() / 2];
  }

  std::vector<double> microseconds;  // for one operation, in each round
  // Runs on through all the rounds, so two contenders can be compared only after the same number
  // of them.
  Answer answer;
};

using Results = std::map<std::string, Result>;

// A line on standard error, apart from the report, that names each workload as it ends.
class Progress {
 public:
  explicit Progress(const std::string& what) { std::fprintf(stderr, "%s:", what.c_str()); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { std::fputc('\n', stderr); }

  void Ended(const Workload& workload) {
    std::fprintf(stderr, " %s", workload.name);
    std::fflush(stderr);
  }
};

void RunRound(ContenderFactory make, const Dataset& data, const Workloads& workloads,
              Results& results, const std::string& what) {
  Progress progress(what);
  // A new contender for each round, so nothing but `results` is carried from one round to the
  // next.
  const std::unique_ptr<Contender> contender = make(data);
  for (const Workload& workload : workloads) {
    Result& result = results[workload.name];
    if (workload.prepare) workload.prepare(*contender);
    const auto start = std::chrono::steady_clock::now();
    // The digest is fed within the timed part, for both contenders alike.
    workload.run(*contender, result.answer);
    const std::chrono::duration<double, std::micro> time = std::chrono::steady_clock::now() - start;
    result.microseconds.push_back(time.count() / static_cast<double>(workload.operations));
    if (workload.verify_by_scan) contender->Scan(result.answer);
    progress.Ended(workload);
  }
}

// The most heap, in megabytes, that the library has in use during each workload.
std::map<std::string, double> MeasureHeap(const Dataset& data, const Workloads& workloads,
                                          size_t baseline) {
  Progress progress("rkdbcore's heap");
  std::map<std::string, double> peaks;
  const std::unique_ptr<Contender> contender = MakeRkdbContender(data);
  HeapMeter meter;
  for (const Workload& workload : workloads) {
    Answer answer;
    if (workload.prepare) workload.prepare(*contender);
    // Drops the peak that the preparation reached, so that only the workload's own counts.
    meter.TakePeak();
    workload.run(*contender, answer);
    // The heap is read once more in case the workload ended between two samples. Taking the
    // baseline into the maximum keeps the unsigned subtraction below from wrapping when less than
    // that is in use.
    const size_t peak = std::max({meter.TakePeak(), HeapInUse(), baseline});
    peaks[workload.name] = static_cast<double>(peak - baseline) / kMegabyte;
    progress.Ended(workload);
  }
  return peaks;
}

// Marking writes a line of its own to standard output; the report goes where that used to.
std::FILE* TakeStandardOutput() {
  // The descriptor must be duplicated before freopen closes the original; afterwards there would
  // be nothing left to copy.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (!report || !std::freopen("/dev/null", "w", stdout)) throw std::runtime_error("No output");
  return report;
}

bool Compare(double scale, int rounds) {
  std::FILE* report = TakeStandardOutput();
  const Dataset data(scale);
  const Workloads workloads = AllWorkloads(data);
  const Workloads grown_workloads = GrownWorkloads(data);
  // Taken after the data and the workload lists are built and before the library starts, so the
  // heap column leaves out the former and includes what the library sets up for itself.
  const size_t baseline = HeapInUse();
  rkdb::RkDBInitialize("");

  Results ours;
  Results peers;
  Results grown;
  for (int round = 1; round <= rounds; ++round) {
    const std::string of_rounds = " " + std::to_string(round) + " of " + std::to_string(rounds);
    // The contenders take turns within a round, so a slow spell of the machine is less likely to
    // hit only one of them.
    RunRound(MakeRkdbContender, data, workloads, ours, "rkdbcore" + of_rounds);
    RunRound(MakeSqliteContender, data, workloads, peers, "peer" + of_rounds);
    RunRound(MakeRkdbContender, data, grown_workloads, grown, "grown rkdbcore" + of_rounds);
  }
  const std::map<std::string, double> heap = MeasureHeap(data, workloads, baseline);
  // Each contender is gone by now, and its database with it. The peer uses the name as it is, the
  // library adds its suffix.
  std::filesystem::remove(kFileName);
  std::filesystem::remove(std::string(kFileName) + ".rkd");

  bool all_agree = true;
  std::fprintf(report, "%-15s %12s %12s %7s %6s %8s  %s\n", "workload", "rkdbcore us", "peer us",
               "ratio", "goal", "heap MB", "answers");
  for (const Workload& workload : workloads) {
    const Result& our = ours.at(workload.name);
    const Result& peer = peers.at(workload.name);
    all_agree &= our.answer == peer.answer;
    std::fprintf(report, "%-15s %12.2f %12.2f %7.2f %6.1f %8.1f  %s\n", workload.name, our.Median(),
                 peer.Median(), our.Median() / peer.Median(), workload.goal, heap.at(workload.name),
                 our.answer == peer.answer ? "same" : "DIFFERENT");
  }
  for (const Workload& workload : grown_workloads) {
    // Both medians are per row, so 1.00 means that the cost grows in step with the rows. From 2 us
    // to 3 us it prints 1.50, which is 7.5 times the total time for 5 times the rows.
    std::fprintf(report, "%s costs %.2f times as much per row at %d times the rows\n",
                 workload.name, grown.at(workload.name).Median() / ours.at(workload.name).Median(),
                 kGrowthFactor);
  }
  std::fclose(report);
  return all_agree;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    const double scale = argc > 1 ? std::stod(argv[1]) : 1;
    // Zero or fewer rounds become one, since a median needs a value. Text that is no number makes
    // stoi throw, which ends in the handler below.
    const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;
    return bench::Compare(scale, rounds) ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rkdb_bench: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
