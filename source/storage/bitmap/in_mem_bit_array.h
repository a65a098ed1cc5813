#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/bitmap/bit_page.h"

namespace rkdb {

// A set of numbers that lives in memory alone, for a transacted storage's sets of pages. A number
// outside 0 to 2^30 - 1 raises. Every operation holds the global lock.
class RkInMemBitArray final : public Implements<IRkBitArray> {
 public:
  int32_t Count() override;
  void Clear() override;
  bool PopFirst(int32_t& bit) override;
  void SetRange(int32_t from_bit, int32_t to_bit, bool value) override;
  bool GetBit(int32_t bit) override;
  void SetBit(int32_t bit, bool value) override;
  int32_t First() override;

  // Only `boOr`, and only with another array of this class.
  Ref<IRkBitArray> Combine(const Ref<IRkBitArray>& other, RkBitOp op) override;

  // These raise "Not implemented".
  Ref<IRkBitArray> Clone() override;
  Ref<IRkDataFile> ToDataFile() override;
  Ref<IRkBitArray> Remap(const Ref<IRkDataFile>& map, const TPercentCallBack& callback) override;
  uint16_t GetSomeBits(int32_t* buffer, uint16_t max_count) override;

 private:
  static constexpr int32_t kNotCounted = -1;

  RkBitPage& MakePage(size_t index);

  int32_t cached_count_ = 0;
  std::vector<std::unique_ptr<RkBitPage>> pages_;  // null: no bit is set
  int32_t search_from_ = kBitArrayBits;            // no bit below it is set
};

}  // namespace rkdb
