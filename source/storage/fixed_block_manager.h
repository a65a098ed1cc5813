#pragma once

#include <rkdb/object.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rkdb {

// Hands out blocks of one size, each aligned for a pointer. Its owner serialises the calls.
class IRkFixedBlockManager : public virtual IRkInterface {
 public:
  virtual int32_t GetBlockSize() = 0;
  virtual void* AllocBlock(bool zero_fill) = 0;

  // `block` must have come from this manager, and go back once.
  virtual void FreeBlock(void* block) = 0;
};

// Carves its blocks from chunks that it keeps to its end. The block freed last is reused first.
class RkFixedBlockManager final : public Implements<IRkFixedBlockManager> {
 public:
  // Raises unless `block_size` is 4 to 1024. `chunk_kb` is at least 1.
  RkFixedBlockManager(int32_t block_size, int32_t chunk_kb);

  int32_t GetBlockSize() override { return block_size_; }
  void* AllocBlock(bool zero_fill) override;
  void FreeBlock(void* block) override;

 private:
  struct FreeLink {
    FreeLink* next;
  };

  void AddChunk();

  int32_t block_size_;
  int32_t blocks_per_chunk_ = 0;
  std::vector<std::vector<FreeLink>> chunks_;
  FreeLink* free_list_ = nullptr;
};

// A manager with chunks of 8 KB.
Ref<IRkFixedBlockManager> RkCreateFixedBlockManager(int32_t block_size);

}  // namespace rkdb
