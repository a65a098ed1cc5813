// A named block of memory that the modules of one process can find, and no other process.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/bytes.h"

namespace rkdb {

struct SharedBlock {
  int handle = -1;       // negative when the block could be neither found nor made
  bool existed = false;  // another module made it
};

// Opens the block with that name, or makes it, filled with zeros. It lives while any handle does.
SharedBlock OpenSharedBlock(std::string_view name, size_t size);
void CloseSharedBlock(SharedBlock& block);

// The block's bytes, mapped while the view lives; empty when they cannot be mapped.
class SharedBlockView {
 public:
  SharedBlockView(const SharedBlock& block, size_t size);
  SharedBlockView(const SharedBlockView&) = delete;
  SharedBlockView& operator=(const SharedBlockView&) = delete;
  ~SharedBlockView();

  ByteSpan bytes() const { return bytes_; }

 private:
  ByteSpan bytes_;
};

}  // namespace rkdb
