// What the kill test and the writer that it starts agree on.
#pragma once

#include "support/database_model.h"

namespace rkdb {

// The writer prints each as it enters it.
enum Phase : char {
  kOpening = 'o',
  kChanging = 'c',
  kFlushing = 'f',
  kClosing = 'x',
  kCommitted = '.',  // a flush or a close has returned
};

// The changes from one commit to the next.
inline void MakeTransaction(DatabaseModel& model, IRkDBDatabase* db) {
  for (int i = 0; i < 8; ++i) model.ChangeAtRandom(db);
}

}  // namespace rkdb
