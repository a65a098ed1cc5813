/*
 * Collects changes in a hash table with one queue per key, each a chain of blocks from a pool. An
 * append that finds no room in a last block adds a block, after enlarging the table if need be.
 * Draining hands a queue's blocks to a callback and then returns them to the pool, while clearing
 * drops table and pool together.
 */
#include "storage/bitsets/pending_bits.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>
#include <utility>

#include "storage/fixed_block_manager.h"

namespace rkdb {
namespace {

// A buffer may grow until it holds as much as is still free of the allowance. So one alone gets
// half, n busy ones get 1/(n + 1) each, and a latecomer always finds some left.
constexpr size_t kAllowanceBytes = 16 << 20;
constexpr size_t kLeastBufferBytes = 32 << 10;

constexpr size_t kLeastTableSize = 16;

constinit std::atomic<size_t> all_charged_bytes = 0;

}  // namespace

PendingBits::PendingBits() = default;

PendingBits::~PendingBits() { Clear(); }

void PendingBits::Append(int32_t key, int32_t change) {
  if (TryAppend(key, change)) return;
  if (keys_ >= table_.size() / 2) GrowTable();
  // Allocated before the queue is touched, so a failure here leaves the key's changes as they
  // were.
  Block* block = NewBlock();
  block->next = nullptr;
  block->changes[0] = change;
  Queue& queue = Probe(key);
  if (std::exchange(queue.key, key) == kNoKey) ++keys_;
  (queue.last ? queue.last->next : queue.first) = block;
  queue.last = block;
  queue.last_size = 1;
}

bool PendingBits::IsFull() const {
  // The total already includes this buffer, which therefore counts twice: alone, it is full at 8
  // MiB, as 8 + 8 reaches the 16 MiB allowance.
  return charged_bytes_ >= kLeastBufferBytes &&
         charged_bytes_ + all_charged_bytes.load(std::memory_order_relaxed) >= kAllowanceBytes;
}

std::vector<int32_t> PendingBits::Keys() const {
  std::vector<int32_t> keys;
  for (const Queue& queue : table_) {
    if (queue.last) keys.push_back(queue.key);
  }
  std::ranges::sort(keys);
  return keys;
}

void PendingBits::Drain(int32_t key, const std::function<void(std::span<const int32_t>)>& apply) {
  Queue& queue = Probe(key);
  for (const Block* block = queue.first; block; block = block->next) {
    // With 130 changes, `apply` is called with 62, 62 and 6 of them.
    apply(std::span(block->changes).first(block->next ? kBlockChanges : queue.last_size));
  }
  for (queue.last = nullptr; queue.first; ++spare_blocks_) {
    record_pool_->FreeBlock(std::exchange(queue.first, queue.first->next));
  }
}

void PendingBits::Clear() noexcept {
  table_ = std::vector<Queue>();
  record_pool_ = nullptr;
  keys_ = spare_blocks_ = 0;
  all_charged_bytes.fetch_sub(std::exchange(charged_bytes_, 0), std::memory_order_relaxed);
}

void PendingBits::GrowTable() {
  const size_t size = std::max(table_.size() * 2, kLeastTableSize);
  const std::vector<Queue> old_table = std::exchange(table_, std::vector<Queue>(size));
  // Keeps as many top bits of the 64-bit product as an index needs: for 16 places, 15 has 60
  // leading zeros, and a shift by 60 leaves 0 to 15.
  hash_shift_ = std::countl_zero(uint64_t{size - 1});
  for (const Queue& queue : old_table) {
    if (queue.key != kNoKey) Probe(queue.key) = queue;
  }
  Charge((size - old_table.size()) * sizeof(Queue));
}

PendingBits::Block* PendingBits::NewBlock() {
  if (!record_pool_) record_pool_ = RkCreateFixedBlockManager(sizeof(Block));
  Block* block = new (record_pool_->AllocBlock(false)) Block;
  // A block that replaces a drained one is already paid for; only growth beyond the earlier peak
  // is charged.
  if (spare_blocks_ == 0) {
    Charge(sizeof(Block));
  } else {
    --spare_blocks_;
  }
  return block;
}

void PendingBits::Charge(size_t bytes) {
  charged_bytes_ += bytes;
  all_charged_bytes.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace rkdb
