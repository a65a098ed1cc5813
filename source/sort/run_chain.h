// A sorted run of items as a chain of pages in a swap container.
//
// A page is a 16-bit item count, a byte that says whether the items are front-coded, and the items.
// A front-coded item leaves out up to 127 bytes that it shares with the start of the item before it
// in the chain. That number comes first, with the top bit set when the two are equally long;
// otherwise the length follows. After an empty item, as at the start, the item stands plain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sort/sort_item.h"
#include "sort/swap_container.h"

namespace rkdb {

inline constexpr size_t kRunPageSize = 65536;
inline constexpr size_t kRunHeaderSize = 3;
inline constexpr size_t kRunPageCapacity = kRunPageSize - kRunHeaderSize;

// A copy of one item; the empty item at first.
struct SortItemBuffer {
  size_t Length() const { return LoadLE<uint8_t>(bytes); }
  ByteView View() const { return ByteView(bytes).first(Length() + 1); }

  std::array<std::byte, kMaxSortItemSize> bytes{};
};

enum class RunCoding : uint8_t { kPlain, kFrontCoded };

// Writes items, in the order given, as a new chain of pages.
class RunWriter {
 public:
  RunWriter(TSwapContainer& swap, RunCoding coding);

  void Write(ByteView item);

  // Stores the last page, and returns the first block of the chain.
  int32_t Finish();

 private:
  void WriteFrontCoded(ByteView item);
  void Append(ByteView bytes);
  void StorePage();

  TSwapContainer& swap_;
  RunCoding coding_;
  std::vector<std::byte> page_;
  size_t used_ = 0;  // bytes of items on the page
  uint16_t item_count_ = 0;
  int32_t first_block_ = 0;
  int32_t last_block_ = 0;
  SortItemBuffer previous_;
};

// Frees each block of the chain as it gets to it.
class RunReader {
 public:
  // Starts at the first item.
  RunReader(TSwapContainer& swap, int32_t first_block);
  RunReader(const RunReader&) = delete;
  RunReader& operator=(const RunReader&) = delete;

  bool AtEnd() const { return at_end_; }
  ByteView Item() const { return item_.View(); }
  void Advance();

 private:
  void LoadPage();

  TSwapContainer& swap_;
  int32_t next_block_;
  std::vector<std::byte> page_;
  ByteCursor unread_{{}};
  uint16_t items_left_ = 0;  // on the page
  RunCoding coding_ = RunCoding::kPlain;
  SortItemBuffer item_;
  bool at_end_ = false;
};

}  // namespace rkdb
