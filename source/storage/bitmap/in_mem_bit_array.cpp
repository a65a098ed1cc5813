/*
 * Holds the set as pages that are made when a bit is first set in them, beside a cached total and
 * a lower bound for searches. Changes keep both valid: setting a bit may lower the bound, clearing
 * one may leave it too low, and a search moves it up to what it finds. Public methods call each
 * other with the lock held, so one thread must be able to take it again.
 */
#include "storage/bitmap/in_mem_bit_array.h"

#include <algorithm>

#include "frame/errors.h"
#include "platform/cast.h"
#include "storage/global_lock.h"

namespace rkdb {
namespace {

[[noreturn]] void RaiseNotImplemented() { RaiseMsg("Not implemented"); }

void CheckBitNumber(int32_t bit) { RaiseIf(bit < 0 || bit >= kBitArrayBits, "Invalid bit number"); }

}  // namespace

int32_t RkInMemBitArray::Count() {
  const RkGlobalLock lock;
  if (cached_count_ == kNotCounted) {
    cached_count_ = 0;
    // Pages that `Combine` left uncounted are counted here.
    for (const auto& page : pages_) cached_count_ += page ? CountPageBits(*page) : 0;
  }
  return cached_count_;
}

void RkInMemBitArray::Clear() {
  const RkGlobalLock lock;
  pages_.clear();
  cached_count_ = 0;
  search_from_ = kBitArrayBits;
}

bool RkInMemBitArray::PopFirst(int32_t& bit) {
  const RkGlobalLock lock;
  bit = First();
  if (bit == kNoBit) return false;
  RaiseIf(!GetBit(bit), "unknown error");
  SetBit(bit, false);
  return true;
}

void RkInMemBitArray::SetRange(int32_t from_bit, int32_t to_bit, bool value) {
  const RkGlobalLock lock;
  if (to_bit < from_bit) return;
  // Checked ahead of the loop so that a range that ends too high raises before any bit changes. A
  // negative `from_bit` raises in the first `SetBit`.
  CheckBitNumber(to_bit);
  for (int32_t bit = from_bit; bit <= to_bit; ++bit) SetBit(bit, value);
}

bool RkInMemBitArray::GetBit(int32_t bit) {
  const RkGlobalLock lock;
  CheckBitNumber(bit);
  const size_t index = PageOfBit(bit);
  return index < pages_.size() && pages_[index] && RkGetPageBit(PositionOfBit(bit), *pages_[index]);
}

void RkInMemBitArray::SetBit(int32_t bit, bool value) {
  const RkGlobalLock lock;
  // Besides saving work, this keeps the total right, which moves by one below, and makes no page
  // for clearing a bit that was never set.
  if (GetBit(bit) == value) return;
  RkBitPage& page = MakePage(PageOfBit(bit));
  if (value) {
    RkSetPageBit(PositionOfBit(bit), page);
    search_from_ = std::min(search_from_, bit);
  } else {
    RaiseIf(cached_count_ == 0, "unknown error");
    RkClearPageBit(PositionOfBit(bit), page);
  }
  if (cached_count_ != kNotCounted) cached_count_ += value ? 1 : -1;
}

int32_t RkInMemBitArray::First() {
  const RkGlobalLock lock;
  // At the initial bound of 2^30 the index is 32768, past the last possible page, so the loop does
  // not run.
  int32_t from = PositionOfBit(search_from_);
  for (int32_t index = search_from_ / kBitPageBits; index < std::ssize(pages_); ++index, from = 0) {
    // An uncounted page has a nonzero `Count`, so it is still searched.
    if (!pages_[index] || pages_[index]->Count == 0) continue;
    const int32_t position = FindNextPageBit(from, *pages_[index]);
    if (position != kNoBit) return search_from_ = index * kBitPageBits + position;
  }
  search_from_ = kBitArrayBits;
  return kNoBit;
}

Ref<IRkBitArray> RkInMemBitArray::Combine(const Ref<IRkBitArray>& other, RkBitOp op) {
  const RkGlobalLock lock;
  if (op != boOr) RaiseNotImplemented();
  const auto& source = InstanceAs<RkInMemBitArray>(other);
  search_from_ = std::min(search_from_, source.search_from_);
  for (size_t index = 0; index < source.pages_.size(); ++index) {
    if (!source.pages_[index]) continue;
    RkCombineBitPages(boOr, *source.pages_[index], MakePage(index));
    // The two sets may overlap, so the new total is not a sum; `Count` works it out when asked.
    cached_count_ = kNotCounted;
  }
  return Ref<IRkBitArray>(this);
}

Ref<IRkBitArray> RkInMemBitArray::Clone() { RaiseNotImplemented(); }

Ref<IRkDataFile> RkInMemBitArray::ToDataFile() { RaiseNotImplemented(); }

Ref<IRkBitArray> RkInMemBitArray::Remap(const Ref<IRkDataFile>& /*map*/,
                                        const TPercentCallBack& /*callback*/) {
  RaiseNotImplemented();
}

uint16_t RkInMemBitArray::GetSomeBits(int32_t* /*buffer*/, uint16_t /*max_count*/) {
  RaiseNotImplemented();
}

RkBitPage& RkInMemBitArray::MakePage(size_t index) {
  if (index >= pages_.size()) pages_.resize(index + 1);
  // `make_unique` zeroes the page, count included; a plain `RkBitPage` would start out
  // uninitialised.
  if (!pages_[index]) pages_[index] = std::make_unique<RkBitPage>();
  return *pages_[index];
}

}  // namespace rkdb
