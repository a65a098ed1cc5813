#include "sort/run_chain.h"

#include <algorithm>

#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr size_t kCountOffset = 0;
constexpr size_t kCodingOffset = 2;

constexpr uint8_t kSameLength = 0x80;
constexpr uint8_t kMaxShared = 0x7F;

uint8_t SharedLength(ByteView a, ByteView b) {
  const ByteView head = a.first(std::min<size_t>(a.size(), kMaxShared));
  return static_cast<uint8_t>(std::ranges::mismatch(head, b).in1 - head.begin());
}

}  // namespace

RunWriter::RunWriter(TSwapContainer& swap, RunCoding coding)
    : swap_(swap), coding_(coding), page_(kRunPageSize) {}

void RunWriter::Write(ByteView item) {
  // Front coding may add one byte.
  if (used_ + item.size() + 1 > kRunPageCapacity) StorePage();
  ++item_count_;
  if (coding_ == RunCoding::kPlain) return Append(item);
  if (previous_.Length() == 0) {
    Append(item);
  } else {
    WriteFrontCoded(item);
  }
  CopyBytes(item, previous_.bytes);
}

int32_t RunWriter::Finish() {
  if (item_count_ != 0) StorePage();
  return first_block_;
}

void RunWriter::WriteFrontCoded(ByteView item) {
  const uint8_t shared = SharedLength(item.subspan(1), previous_.View().subspan(1));
  const bool same_length = item.size() == previous_.View().size();
  uint8_t head = same_length ? shared | kSameLength : shared;
  Append(BytesOf(head));
  if (!same_length) Append(item.first(1));
  Append(item.subspan(1 + shared));
}

void RunWriter::Append(ByteView bytes) {
  Assert(used_ + bytes.size() <= kRunPageCapacity);
  CopyBytes(bytes, ByteSpan(page_).subspan(kRunHeaderSize + used_));
  used_ += bytes.size();
}

void RunWriter::StorePage() {
  StoreLE<uint16_t>(page_, kCountOffset, item_count_);
  StoreLE<uint8_t>(page_, kCodingOffset, static_cast<uint8_t>(coding_));
  last_block_ = swap_.AddBlock(last_block_, page_);
  if (first_block_ == 0) first_block_ = last_block_;
  used_ = 0;
  item_count_ = 0;
}

RunReader::RunReader(TSwapContainer& swap, int32_t first_block)
    : swap_(swap), next_block_(first_block), page_(kRunPageSize) {
  Advance();
}

void RunReader::Advance() {
  while (items_left_ == 0 && next_block_ != 0) LoadPage();
  at_end_ = items_left_ == 0;
  if (at_end_) return;
  --items_left_;
  const bool coded = coding_ == RunCoding::kFrontCoded && item_.Length() != 0;
  const uint8_t head = coded ? unread_.Read<uint8_t>() : 0;
  if (!(head & kSameLength)) item_.bytes[0] = unread_.Take(1)[0];
  const size_t shared = head & kMaxShared;
  CopyBytes(unread_.Take(item_.Length() - shared), ByteSpan(item_.bytes).subspan(1 + shared));
}

void RunReader::LoadPage() {
  next_block_ = swap_.LoadBlock(next_block_, page_);
  items_left_ = LoadLE<uint16_t>(page_, kCountOffset);
  coding_ = static_cast<RunCoding>(LoadLE<uint8_t>(page_, kCodingOffset));
  unread_ = ByteCursor(ByteView(page_).subspan(kRunHeaderSize));
}

}  // namespace rkdb
