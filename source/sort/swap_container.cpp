/*
 * Keeps linked chains of fixed-size blocks in one stream, with the links in memory and not in the
 * blocks. A write takes a freed block before it lets the stream grow, and a read hands its block
 * straight back for reuse, so a chain can be walked just once.
 */
#include "sort/swap_container.h"

#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"

namespace rkdb {
namespace {

// Stands in place of the successor of a block that has been read.
constexpr int32_t kFreeBlock = -1;

}  // namespace

std::unique_ptr<TStream> CreateMemorySwapStream(std::string_view /*tag*/) {
  return std::make_unique<TMemoryStream>();
}

TSwapContainer::TSwapContainer(SwapStreamFactory create_stream, size_t block_size)
    : stream_(create_stream("sort")), block_size_(block_size) {}

int32_t TSwapContainer::BlockCount() const { return Count32(next_block_) - 1; }

int32_t TSwapContainer::AddBlock(int32_t predecessor, ByteView data) {
  Assert(predecessor >= 0 && predecessor <= BlockCount() && data.size() == block_size_);
  const int32_t block = free_blocks_.empty() ? BlockCount() + 1 : free_blocks_.back();
  SeekTo(block);
  // The lists change only after the write has succeeded, so a raise here leaves the block free or
  // unnumbered as before.
  RaiseIf(stream_->Write(data) != block_size_, "Sort: cannot increase file - disk full ?");
  if (free_blocks_.empty()) {
    next_block_.push_back(0);
  } else {
    free_blocks_.pop_back();
    next_block_[block] = 0;
  }
  // For predecessor 0 this fills entry 0, which belongs to no block.
  next_block_[predecessor] = block;
  return block;
}

int32_t TSwapContainer::LoadBlock(int32_t block, ByteSpan data) {
  RaiseIf(block < 1 || block > BlockCount(), "Sort: invalid parametres in LoadCutBuffer");
  Assert(next_block_[block] != kFreeBlock && data.size() == block_size_);
  SeekTo(block);
  RaiseIf(stream_->Read(data) != block_size_, "Sort: cannot read file - disk error ?");
  free_blocks_.push_back(block);
  return std::exchange(next_block_[block], kFreeBlock);
}

void TSwapContainer::SeekTo(int32_t block) { stream_->SetPosition((block - 1) * block_size_); }

}  // namespace rkdb
