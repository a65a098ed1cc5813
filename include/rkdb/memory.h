// The heap that the library and its host share. Each module has a memory manager of its own; as
// it starts, it either publishes its routines or adopts those of the module that came first.
#pragma once

#include <cstddef>

namespace rkdb {

using TGetMemRoutine = void* (*)(std::size_t size);

struct TSharedHeapRoutines {
  TGetMemRoutine GetMem;                               // null when memory is exhausted
  int (*FreeMem)(void* block);                         // 0 on success
  void* (*ReallocMem)(void* block, std::size_t size);  // null when memory is exhausted
};

// The routines through which the calling module allocates.
const TSharedHeapRoutines& GetMemoryManager() noexcept;

}  // namespace rkdb
