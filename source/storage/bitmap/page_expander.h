#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/bytes.h"
#include "storage/bitmap/bit_page.h"

namespace rkdb {

// Turns the stored form of a bit page back into its 4096 bytes.
//
// Where a token starts is known only when the one before it has been read, so over a single page
// the processor mostly waits. Several expanders that run together fill each other's waits.
class PageExpander {
 public:
  static constexpr size_t kMostTogether = 4;

  // Takes a copy of `stored`, which nobody needs to have vouched for.
  void Start(ByteView stored);

  // Runs up to `kMostTogether` started expanders to their end.
  static void RunTogether(std::span<PageExpander> expanders);

  // The page after the run; empty when the stored form does not give exactly 4096 bytes.
  ByteView page() const { return ByteView(page_).first(IsWhole() ? kBitPageBytes : 0); }

 private:
  // Behind the tokens and behind the page, so that a copy of fixed length may overshoot: twice the
  // longest such copy.
  static constexpr size_t kSlack = 128;

  template <class... Lanes>
  static void RunUntilOneEnds(Lanes&... lanes);

  template <class Cursor, class... Lanes>
  static void RunWith(Lanes&... lanes);

  bool IsWhole() const { return in_ == size_ && out_ == kBitPageBytes; }
  bool HasEnded() const { return in_ >= size_ || out_ > kBitPageBytes; }
  void ExpandToken();

  alignas(64) std::array<std::byte, kBitPageBytes + kSlack> tokens_;
  alignas(64) std::array<std::byte, kBitPageBytes + kSlack> page_;  // zero from `out_` on
  size_t size_;                                                     // of the tokens

  // Either runs past its end when the tokens are damaged.
  size_t in_;
  size_t out_;
};

}  // namespace rkdb
