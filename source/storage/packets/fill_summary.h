#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rkdb {

// Pages come in groups. The first of each is its fill map, which tells how full the others are.
inline constexpr int32_t kGroupPages = 1024;

// The fill maps in memory, as a tree that finds a page with room in logarithmic time. A page that
// it has not been told of has none.
class FillSummary {
 public:
  void SetUsed(int32_t page, int32_t used);

  // The lowest page with room for `need` bytes, which is at least 1.
  std::optional<int32_t> FirstFit(int32_t need) const;

  // The highest such page in the first group that has one.
  std::optional<int32_t> LastFitOfFirstGroup(int32_t need) const;

 private:
  size_t LeafCount() const { return room_.size() / 2; }
  void DoubleLeaves();

  // Node 1 is the root, and node n holds the greater of nodes 2n and 2n + 1. The second half is the
  // leaves: the free bytes of each page.
  std::vector<uint16_t> room_ = std::vector<uint16_t>(2 * kGroupPages);
};

}  // namespace rkdb
