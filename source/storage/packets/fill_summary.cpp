/*
 * Keeps the free bytes of the pages in a tree stored as one array, so that a search walks down
 * from a node known to have room and never has to turn back.
 */
#include "storage/packets/fill_summary.h"

#include <algorithm>
#include <utility>

#include "storage/pages/page_storage.h"

namespace rkdb {

void FillSummary::SetUsed(int32_t page, int32_t used) {
  while (static_cast<size_t>(page) >= LeafCount()) DoubleLeaves();
  auto room = static_cast<uint16_t>(std::max(kPageSize - used, 0));
  // Climbing stops at the first node that already has the right value, since nothing above it can
  // change then.
  for (size_t node = LeafCount() + page; node != 0 && room_[node] != room; node /= 2) {
    room_[node] = room;
    room = std::max(room, room_[node ^ 1]);
  }
}

std::optional<int32_t> FillSummary::FirstFit(int32_t need) const {
  if (room_[1] < need) return std::nullopt;
  size_t node = 1;
  while (node < LeafCount()) node = room_[2 * node] >= need ? 2 * node : 2 * node + 1;
  return static_cast<int32_t>(node - LeafCount());
}

std::optional<int32_t> FillSummary::LastFitOfFirstGroup(int32_t need) const {
  const std::optional<int32_t> first = FirstFit(need);
  if (!first) return std::nullopt;
  // This is the node above the whole group: with 2048 leaves and page 1500, (2048 + 1500) / 1024
  // is node 3, over pages 1024 to 2047.
  size_t node = (LeafCount() + *first) / kGroupPages;
  while (node < LeafCount()) node = room_[2 * node + 1] >= need ? 2 * node + 1 : 2 * node;
  return static_cast<int32_t>(node - LeafCount());
}

// The old tree becomes the left half of the new one, level by level.
void FillSummary::DoubleLeaves() {
  std::vector<uint16_t> wider(2 * room_.size());
  wider[1] = room_[1];
  for (size_t width = 1; width < room_.size(); width *= 2) {
    std::copy_n(&room_[width], width, &wider[2 * width]);
  }
  room_ = std::move(wider);
}

}  // namespace rkdb
