#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/stream.h"

namespace rkdb {

// Makes the stream behind one container. The tag says what it is for.
using SwapStreamFactory = std::unique_ptr<TStream> (*)(std::string_view tag);

std::unique_ptr<TStream> CreateMemorySwapStream(std::string_view tag);

// Chains of equal-sized blocks in a stream. Blocks are numbered from 1, and each is read once.
class TSwapContainer {
 public:
  TSwapContainer(SwapStreamFactory create_stream, size_t block_size);

  // The highest block number handed out.
  int32_t BlockCount() const;

  // Stores a whole block behind `predecessor`, or as the start of a chain for 0, and returns its
  // number: the one freed last, if there is any.
  int32_t AddBlock(int32_t predecessor, ByteView data);

  // Reads a whole block and frees it. Returns its successor, 0 at the end of its chain.
  int32_t LoadBlock(int32_t block, ByteSpan data);

 private:
  void SeekTo(int32_t block);

  std::unique_ptr<TStream> stream_;
  size_t block_size_;
  std::vector<int32_t> free_blocks_;
  std::vector<int32_t> next_block_{0};  // by block number; entry 0 belongs to no block
};

}  // namespace rkdb
