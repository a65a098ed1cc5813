// Opens, changes, flushes and closes a database over and over, until it is killed.
//
//   doomed_writer FILE SEED COMMITS PHASE MICROSECONDS [-nomapfiles]
//
// The file holds the first COMMITS transactions of the model with SEED. The system kills the
// process that many microseconds after it has entered its PHASE-th phase, however busy the machine.

#include <rkdb/rkdb.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <string>

#include "host/kill/writer_protocol.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

void KillAfter(long microseconds) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGKILL;
  const itimerspec delay{.it_interval = {},
                         .it_value = {.tv_sec = 0, .tv_nsec = microseconds * 1000}};
  timer_t timer{};
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
      timer_settime(timer, 0, &delay, nullptr) != 0) {
    throw Exception("No timer");
  }
}

struct Writer {
  void Enter(Phase phase) {
    if (write(STDOUT_FILENO, &phase, 1) != 1) throw Exception("Nobody listens");
    if (phase != kCommitted && phases_left-- == 0) KillAfter(delay);
  }

  template <class Commit>
  void Transact(Phase phase, Commit commit) {
    Enter(kChanging);
    MakeTransaction(model, db.Get());
    Enter(phase);
    commit();
    Enter(kCommitted);
  }

  void Session() {
    Enter(kOpening);
    RkDBOpen(path, true, DatabaseModel::Provider(), db);
    Transact(kFlushing, [&] { db->Flush(); });
    const bool has_view = ReadWholeFile("/proc/self/maps").find(path) != std::string::npos;
    if (has_view != mapped) {
      throw Exception("The command line did not choose the page storage");
    }
    Transact(kFlushing, [&] { db->Flush(); });
    Transact(kClosing, [&] { db = nullptr; });
  }

  std::string path;
  DatabaseModel model;
  int phases_left;
  long delay;
  bool mapped;
  Ref<IRkDBDatabase> db{};
};

}  // namespace
}  // namespace rkdb

int main(int argc, char** argv) {
  using namespace rkdb;
  RkDBInitialize("");
  Writer writer{.path = argv[1],
                .model = DatabaseModel(std::stoi(argv[2])),
                .phases_left = std::stoi(argv[4]),
                .delay = std::stol(argv[5]),
                .mapped = argc == 6};
  for (int left = std::stoi(argv[3]); left > 0; --left) MakeTransaction(writer.model, nullptr);
  for (;;) writer.Session();
}
