// One heap for all modules of a process. The first module to start on a thread becomes the owner:
// it publishes its allocator, behind a lock, in a block named after that thread, and stays loaded
// from then on. Each module that starts later on that thread adopts the owner's routines.
#pragma once

#include <string>

namespace rkdb {

// The first step of a module's start-up. Stops the process when the module has already allocated,
// or the block cannot be had.
void InitSharedHeap();

// The last step of its shutdown. The routines stay valid.
void FinalizeSharedHeap();

bool IsSharedHeapOwner();

// The name of the block for the calling thread.
std::string GetSharedHeapName();

}  // namespace rkdb
