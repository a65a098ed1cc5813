// The end of a deep tree of data objects without a frame of machine stack for each level.
#pragma once

#include <rkdb/data_objects.h>

#include <vector>

namespace rkdb {

// Lets go of the children of a node that is ending. While a tree ends on this thread, a child that
// ends with it hands its own children over to the same loop, instead of ending them within its own
// end. Each is released before this returns.
void ReleaseChildren(std::vector<Ref<IRkDBDataObject>>& children) noexcept;

}  // namespace rkdb
