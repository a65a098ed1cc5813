/*
 * Numbers words and posts each number under the index keys of its word. AddWord takes the number
 * from a new store record or from its own count, then puts one pair of key and number per key into
 * the buffer. The buffer passes its lists to the index through StoreValues, at the latest on
 * Flush.
 */
#include "fulltext/search/words_database.h"

#include <algorithm>
#include <array>
#include <utility>

#include "fulltext/engine/useful.h"
#include "platform/bytes.h"

namespace rkdb {
namespace {

// The longest list that the buffer keeps: about a 3000th of the memory asked for.
int32_t ThresholdFor(int32_t mem_kb) { return static_cast<int32_t>(int64_t{mem_kb} * 1024 / 3000); }

int32_t AppendWordRecord(TAbstractBase& store, std::string_view word) {
  // The word must be cut to 255 characters by now, as its length goes into one byte. "fox" gives
  // 3, the three letters and 252 zeros.
  std::array<std::byte, 1 + kMaxShortString> record{static_cast<std::byte>(word.size())};
  CopyBytes(AsBytes(word), ByteSpan(record).subspan(1));
  return store.AppendRecord(record);
}

}  // namespace

TInt2IntBufferBI::TInt2IntBufferBI(int32_t mem_kb, int32_t threshold, Ref<TQelIndexV01> index)
    : TInt2IntBuffer(mem_kb, threshold), index_(std::move(index)) {}

void TInt2IntBufferBI::StoreValues(int32_t key, const RkIntArray& values) {
  if (index_) index_->AddNumbers(key, values);
}

TWordsDatabase40::TWordsDatabase40(Ref<TAbstractBase> store, Ref<TQelIndexV01> index,
                                   int32_t mem_kb)
    : store_(std::move(store)), index_(std::move(index)) {
  // AddWord relies on a buffer being there whenever an index is. 300 KB give a threshold of 307200
  // / 3000 = 102.
  if (index_) buffer_.emplace(mem_kb, ThresholdFor(mem_kb), index_);
}

int32_t TWordsDatabase40::AddWord(std::string_view word) {
  word = word.substr(0, kMaxShortString);
  const int32_t number = store_ ? AppendWordRecord(*store_, word) : last_id_ + 1;
  last_id_ = std::max(last_id_, number);
  if (index_) {
    index_->WordKeys(word, keys_);
    for (const int32_t key : keys_) buffer_->AddInfo(key, number);
  }
  return number;
}

void TWordsDatabase40::Flush() {
  if (buffer_) buffer_->SwapAll();
}

}  // namespace rkdb
