// A file that lists objects: their number, then a reference to each.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "fulltext/engine/objects/qel_registry.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// An empty file lists nothing. Raises when the file does not hold what it counts.
std::vector<TQelObjectRef> ReadObjectList(const VirtualFile& file);

// The start packets that the references of one list name. Two objects on one packet would each
// rewrite and delete it as their own, and so spoil what the other holds.
class ListedPackets {
 public:
  // Raises when an earlier reference named the same start packet.
  void Add(const TQelObjectRef& reference);

 private:
  std::set<std::pair<uint8_t, int32_t>> packets_;  // by container number and ID
};

// Saves the objects, then `file` as their list, and returns its ID.
int32_t SaveObjectList(VirtualFile& file, std::span<TQelObject* const> objects);

// Copies the objects into `target`, and returns the ID of a new list of the copies.
int32_t StoreObjectListTo(TAbstractPacketContainer& target, std::span<TQelObject* const> objects);

}  // namespace rkdb
