#pragma once

#include <rkdb/ref.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace rkdb {

class IRkFixedBlockManager;

// The single-bit changes that a bit storage has accepted and not yet applied, in order for each
// key. Applied one by one, each would open, expand, compress and rewrite a page.
//
// All buffers of the process share one allowance of memory.
class PendingBits {
 public:
  PendingBits();
  PendingBits(const PendingBits&) = delete;
  PendingBits& operator=(const PendingBits&) = delete;
  ~PendingBits();

  // Appends to the key's changes if it has some and their last block has room.
  bool TryAppend(int32_t key, int32_t change) {
    Queue* queue = Find(key);
    if (!queue || queue->last_size == kBlockChanges) return false;
    queue->last->changes[queue->last_size++] = change;
    return true;
  }

  void Append(int32_t key, int32_t change);

  // Whether the buffer should be applied and cleared before it takes more memory.
  bool IsFull() const;

  bool Has(int32_t key) { return Find(key) != nullptr; }

  // Those that have changes, ascending.
  std::vector<int32_t> Keys() const;

  // Hands the changes of a key that has some to `apply`, oldest first, and then forgets them.
  // When `apply` raises, all of them stay.
  void Drain(int32_t key, const std::function<void(std::span<const int32_t>)>& apply);

  // Forgets everything and gives the memory back.
  void Clear() noexcept;

 private:
  static constexpr int32_t kNoKey = -1;
  static constexpr int32_t kBlockChanges = 62;

  struct Block {
    Block* next;
    std::array<int32_t, kBlockChanges> changes;
  };

  // Every block but the last is full. A drained queue has none, but keeps its place in the table.
  struct Queue {
    int32_t key = kNoKey;
    int32_t last_size = 0;
    Block* first = nullptr;
    Block* last = nullptr;
  };

  // The key's place in the table, or the vacant one that it would take.
  Queue& Probe(int32_t key) {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    size_t at = key * kGoldenRatio >> hash_shift_;
    while (table_[at].key != key && table_[at].key != kNoKey) at = (at + 1) & (table_.size() - 1);
    return table_[at];
  }

  Queue* Find(int32_t key) {
    if (table_.empty()) return nullptr;
    Queue& queue = Probe(key);
    return queue.last ? &queue : nullptr;
  }

  void GrowTable();
  Block* NewBlock();
  void Charge(size_t bytes);

  std::vector<Queue> table_;  // open addressing; a power of two in size, and at most half taken
  int hash_shift_ = 0;
  size_t keys_ = 0;
  Ref<IRkFixedBlockManager> record_pool_;
  size_t spare_blocks_ = 0;  // given back to the pool, and still charged
  size_t charged_bytes_ = 0;
};

}  // namespace rkdb
