// The host's side of the shared heap. It is linked into the host, not into the library, and runs
// before the constructors of the host's globals.

#include "frame/shared_heap.h"

extern "C" [[gnu::constructor(101)]] void RkStartHost() { rkdb::InitSharedHeap(); }

extern "C" [[gnu::destructor(101)]] void RkStopHost() { rkdb::FinalizeSharedHeap(); }
