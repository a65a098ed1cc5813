#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/conversions.h"

namespace rkdb {

// Collects an ascending list of values for each key, in a fixed pool of memory, and hands a list
// to `StoreValues` when it grows long, when the pool runs out, when the values enter the next
// window of 32768, and at `SwapAll`. What is still buffered at destruction is dropped.
//
// A list is a run of codes: its first value, then the differences. A code has one to four bytes;
// its low two bits are that length minus one, and the number stands above them.
class TInt2IntBuffer {
 public:
  // The pool takes `mem_kb` kilobytes, at least 1024 and at most 16384. A list is long when its
  // codes take more than `threshold` bytes.
  TInt2IntBuffer(int32_t mem_kb, int32_t threshold);
  virtual ~TInt2IntBuffer() = default;

  // Values must not decrease, whatever their keys, and must be below 2^30.
  void AddInfo(int32_t key, int32_t value);

  // Hands over every list, and says so in a line on standard output.
  void SwapAll();

 protected:
  // Takes the values of `key` since its last hand-over. When it raises, they stay buffered.
  virtual void StoreValues(int32_t key, const RkIntArray& values) = 0;

 private:
  // A block's place in the pool, from 1. Block 0 is no part of the pool: as a link it is "none",
  // and it closes the ring of keys in order of use, so its `older` is the key used last.
  using Link = uint32_t;
  static constexpr Link kNone = 0;
  static constexpr size_t kBucketCount = 4096;

  struct KeyBlock {
    int32_t key;
    int32_t last_value;
    Link newer;
    Link older;
    Link next_in_bucket;
    uint16_t code_count;
    uint16_t free_count;  // in the list's last block
    Link continuation;    // the newest
    std::array<uint8_t, 8> codes;
  };

  struct ContinuationBlock {
    Link previous;
    std::array<uint8_t, 32> codes;
  };

  union Block {
    KeyBlock head;
    ContinuationBlock continuation;
    Link next_free;
  };

  KeyBlock& Head(Link link) { return pool_[link].head; }
  Link& Bucket(int32_t key);
  Link FindKey(int32_t key);
  Link AddKey(int32_t key);
  void AppendValue(KeyBlock& head, int32_t value);
  void AppendByte(KeyBlock& head, uint8_t byte);

  void SwapKey(Link link);
  void GatherCodes(const KeyBlock& head);
  void RemoveKey(Link link);

  void MakeNewest(Link link);
  void LeaveRing(Link link);

  bool PoolIsFull() const { return free_list_ == kNone && blocks_touched_ == block_count_; }
  Link TakeBlock();
  void FreeBlock(Link link);

  const uint32_t block_count_;
  const int32_t threshold_;
  const std::unique_ptr<Block[]> pool_;
  uint32_t blocks_touched_ = 0;  // later blocks are free too; a short text never pages them in
  Link free_list_ = kNone;
  int32_t last_value_ = 0;
  std::array<Link, kBucketCount> buckets_{};

  // The list being handed over; members, so that their memory serves again.
  std::vector<uint8_t> codes_;
  RkIntArray values_;
};

}  // namespace rkdb
