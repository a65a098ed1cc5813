/*
 * Serves equal blocks from a linked list threaded through the free blocks themselves. AllocBlock
 * takes the head and FreeBlock puts a block back there; when the list is empty, AddChunk frees
 * each block of a new chunk into it.
 */
#include "storage/fixed_block_manager.h"

#include <cstring>
#include <new>
#include <utility>

#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr int32_t kMinBlockSize = 4;
constexpr int32_t kMaxBlockSize = 1024;
constexpr int32_t kKilobyte = 1024;
constexpr int32_t kUsualChunkKB = 8;

}  // namespace

RkFixedBlockManager::RkFixedBlockManager(int32_t block_size, int32_t chunk_kb)
    : block_size_(block_size) {
  CheckRange(block_size, kMinBlockSize, kMaxBlockSize);
  blocks_per_chunk_ = chunk_kb * kKilobyte / block_size;
}

void* RkFixedBlockManager::AllocBlock(bool zero_fill) {
  if (!free_list_) AddChunk();
  // The link lies inside the block, so it is read before the zero fill or the caller overwrites
  // it.
  void* block = std::exchange(free_list_, free_list_->next);
  if (zero_fill) std::memset(block, 0, block_size_);
  return block;
}

void RkFixedBlockManager::FreeBlock(void* block) { free_list_ = new (block) FreeLink{free_list_}; }

void RkFixedBlockManager::AddChunk() {
  // A block takes up a whole number of links, so that each can hold one and is aligned like one.
  const size_t stride = (block_size_ + sizeof(FreeLink) - 1) / sizeof(FreeLink);
  // With 8-byte links, a 20-byte block takes 3 links, or 24 bytes. Growth of `chunks_` moves the
  // inner vectors but not their elements, so blocks in use keep their addresses.
  std::vector<FreeLink>& chunk = chunks_.emplace_back(stride * blocks_per_chunk_);
  for (size_t at = 0; at < chunk.size(); at += stride) FreeBlock(&chunk[at]);
}

Ref<IRkFixedBlockManager> RkCreateFixedBlockManager(int32_t block_size) {
  return MakeRef<RkFixedBlockManager>(block_size, kUsualChunkKB);
}

}  // namespace rkdb
