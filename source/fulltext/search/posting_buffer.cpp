/*
 * Packs the values of each key into codes and unpacks them for the hand-over. AddInfo finds the
 * key through its hash bucket and appends the difference from its last value, taking continuation
 * blocks as the codes grow. SwapKey joins the codes, decodes them, calls StoreValues and frees the
 * blocks. Buckets, ring and free list all link blocks of one pool, so a key must leave the first
 * two before its block is freed.
 */
#include "fulltext/search/posting_buffer.h"

#include <algorithm>
#include <span>
#include <utility>

#include "frame/errors.h"
#include "platform/bytes.h"
#include "platform/console.h"
#include "platform/format.h"

namespace rkdb {
namespace {

constexpr int32_t kMinMemKB = 1024;
constexpr int32_t kMaxMemKB = 16384;
constexpr int32_t kPageKB = 64;
// A block has 36 bytes, and 1820 of them take 65520 of a page's 65536. So 1100 KB give 17 whole
// pages, or 30940 blocks.
constexpr uint32_t kBlocksPerPage = 1820;

// A difference up to this still fits 32 bits when shifted past the two length bits.
constexpr int32_t kMaxValue = 0x3FFFFFFF;
constexpr int kWindowBits = 15;

constexpr int kLengthBits = 2;
constexpr uint32_t kLengthMask = (1 << kLengthBits) - 1;
constexpr size_t kLongestCode = 4;

// One table of arbitrary numbers for each byte of a key.
constexpr auto kHashTables = [] {
  std::array<std::array<uint16_t, 256>, sizeof(int32_t)> tables{};
  uint32_t random = 1;
  for (auto& table : tables) {
    for (uint16_t& entry : table) {
      random = random * 1664525 + 1013904223;
      entry = static_cast<uint16_t>(random >> 16);
    }
  }
  return tables;
}();

constexpr uint32_t CodeLength(uint32_t number) {
  return number < 1 << 6 ? 1 : number < 1 << 14 ? 2 : number < 1 << 22 ? 3 : 4;
}

// The codes are followed by `kLongestCode` spare bytes, so that each can be loaded as a whole word.
void DecodeValues(ByteView padded_codes, RkIntArray& values) {
  values.clear();
  uint32_t value = 0;
  for (size_t at = 0; at + kLongestCode < padded_codes.size();) {
    const auto word = LoadLE<uint32_t>(padded_codes, at);
    const uint32_t length = (word & kLengthMask) + 1;
    // The mask drops the bytes of later codes. The hex bytes 14 91 01 hold 5 in one byte and 100
    // in two, which gives the values 5 and 105.
    value += (word & UINT32_MAX >> 8 * (kLongestCode - length)) >> kLengthBits;
    values.push_back(static_cast<int32_t>(value));
    at += length;
  }
}

}  // namespace

TInt2IntBuffer::TInt2IntBuffer(int32_t mem_kb, int32_t threshold)
    : block_count_(std::clamp(mem_kb, kMinMemKB, kMaxMemKB) / kPageKB * kBlocksPerPage),
      threshold_(threshold),
      pool_(std::make_unique_for_overwrite<Block[]>(block_count_ + 1)) {
  static_assert(sizeof(Block) == 36);
  // Zero links make block 0 a ring of its own, so linking and unlinking need no case for an empty
  // ring.
  pool_[kNone].head = {};
}

void TInt2IntBuffer::AddInfo(int32_t key, int32_t value) {
  Assert(value >= last_value_, "TInt2IntBuffer.AddInfo: value < lastValue");
  CheckRange(value, 0, kMaxValue);
  // From 32767 to 32768 the window goes from 0 to 1. last_value_ changes only afterwards, so when
  // StoreValues raises, the next call tries again.
  if (value >> kWindowBits != last_value_ >> kWindowBits) SwapAll();
  last_value_ = value;
  // The key unused for longest makes room. This comes before FindKey, as it may remove this very
  // key. One free block is enough, since a code of at most four bytes never needs two new ones.
  if (PoolIsFull()) SwapKey(Head(kNone).newer);

  const Link link = FindKey(key);
  if (link == kNone) return AppendValue(Head(AddKey(key)), value);
  LeaveRing(link);
  MakeNewest(link);
  AppendValue(Head(link), value);
  if (Head(link).code_count > threshold_) SwapKey(link);
}

void TInt2IntBuffer::SwapAll() {
  WriteToConsole("Swapp...");
  int32_t key_count = 0;
  // `first` refers to the bucket itself, which SwapKey moves on to the next key.
  for (const Link& first : buckets_) {
    for (; first != kNone; ++key_count) SwapKey(first);
  }
  WriteToConsole(Format("-Ok. (%d)\n", key_count));
}

TInt2IntBuffer::Link& TInt2IntBuffer::Bucket(int32_t key) {
  const auto entry = [key](int byte) { return kHashTables[byte][key >> 8 * byte & 0xFF]; };
  return buckets_[(entry(0) ^ entry(1) ^ entry(2) ^ entry(3)) % kBucketCount];
}

TInt2IntBuffer::Link TInt2IntBuffer::FindKey(int32_t key) {
  Link link = Bucket(key);
  while (link != kNone && Head(link).key != key) link = Head(link).next_in_bucket;
  return link;
}

TInt2IntBuffer::Link TInt2IntBuffer::AddKey(int32_t key) {
  const Link link = TakeBlock();
  pool_[link].head = {};
  KeyBlock& head = Head(link);
  head.key = key;
  head.free_count = sizeof head.codes;
  head.next_in_bucket = std::exchange(Bucket(key), link);
  MakeNewest(link);
  return link;
}

void TInt2IntBuffer::AppendValue(KeyBlock& head, int32_t value) {
  const auto step = static_cast<uint32_t>(value - std::exchange(head.last_value, value));
  const uint32_t length = CodeLength(step);
  const uint32_t code = step << kLengthBits | (length - 1);
  for (uint32_t i = 0; i < length; ++i) AppendByte(head, static_cast<uint8_t>(code >> 8 * i));
  head.code_count += length;
}

void TInt2IntBuffer::AppendByte(KeyBlock& head, uint8_t byte) {
  if (head.free_count == 0) {
    const Link link = TakeBlock();
    pool_[link].continuation = {std::exchange(head.continuation, link), {}};
    head.free_count = sizeof(ContinuationBlock::codes);
  }
  // With 3 of 32 bytes free, the next byte goes to index 29.
  uint8_t* const end = head.continuation == kNone
                           ? head.codes.end()
                           : pool_[head.continuation].continuation.codes.end();
  *(end - head.free_count--) = byte;
}

void TInt2IntBuffer::SwapKey(Link link) {
  GatherCodes(Head(link));
  DecodeValues(std::as_bytes(std::span(codes_)), values_);
  // The list is removed only after this returns. The callee sees values_ itself, so it must not
  // add to this buffer meanwhile.
  StoreValues(Head(link).key, values_);
  RemoveKey(link);
}

// The chain tells the length, not the 16-bit count, which a huge threshold lets wrap round.
void TInt2IntBuffer::GatherCodes(const KeyBlock& head) {
  size_t size = sizeof head.codes;
  for (Link link = head.continuation; link != kNone; link = pool_[link].continuation.previous) {
    size += sizeof(ContinuationBlock::codes);
  }
  codes_.resize(size);
  auto end = codes_.end();
  // The chain starts at the newest block, so the copy fills from the back.
  for (Link link = head.continuation; link != kNone; link = pool_[link].continuation.previous) {
    const auto& codes = pool_[link].continuation.codes;
    end = std::copy_backward(codes.begin(), codes.end(), end);
  }
  std::copy_backward(head.codes.begin(), head.codes.end(), end);
  // Of 72 bytes with 27 free, 45 are codes, and 4 more are kept as spare bytes of no meaning.
  codes_.resize(size - head.free_count + kLongestCode);
}

void TInt2IntBuffer::RemoveKey(Link link) {
  const KeyBlock& head = Head(link);
  LeaveRing(link);
  Link* in_bucket = &Bucket(head.key);
  while (*in_bucket != link) in_bucket = &Head(*in_bucket).next_in_bucket;
  *in_bucket = head.next_in_bucket;

  for (Link block = head.continuation; block != kNone;) {
    // `previous` shares its memory with `next_free`, so it is read before FreeBlock writes there.
    FreeBlock(std::exchange(block, pool_[block].continuation.previous));
  }
  FreeBlock(link);
}

void TInt2IntBuffer::MakeNewest(Link link) {
  const Link older = std::exchange(Head(kNone).older, link);
  Head(older).newer = link;
  Head(link).older = older;
  Head(link).newer = kNone;
}

void TInt2IntBuffer::LeaveRing(Link link) {
  const KeyBlock& head = Head(link);
  Head(head.newer).older = head.older;
  Head(head.older).newer = head.newer;
}

TInt2IntBuffer::Link TInt2IntBuffer::TakeBlock() {
  // The caller must make sure that the pool is not full, as AddInfo does.
  if (free_list_ == kNone) return ++blocks_touched_;
  return std::exchange(free_list_, pool_[free_list_].next_free);
}

void TInt2IntBuffer::FreeBlock(Link link) {
  pool_[link].next_free = std::exchange(free_list_, link);
}

}  // namespace rkdb
