#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "frame/conversions.h"
#include "fulltext/engine/indexes/char_position_index.h"
#include "fulltext/engine/objects/abstract_base.h"
#include "fulltext/search/posting_buffer.h"

namespace rkdb {

// Numbers words, and makes them findable under their numbers.
class IWordsDatabase : public virtual IInterface {
 public:
  // Returns the word's number, a new one even for a word that came before. Only the first 255
  // characters count.
  virtual int32_t AddWord(std::string_view word) = 0;

  // Hands the buffered postings to the index. Those of later words are lost without another flush.
  virtual void Flush() = 0;

  // The highest number handed out.
  virtual int32_t LastId() = 0;
};

// A posting buffer that adds its lists to the sets of an index, or drops them when it has none.
class TInt2IntBufferBI final : public TInt2IntBuffer {
 public:
  TInt2IntBufferBI(int32_t mem_kb, int32_t threshold, Ref<TQelIndexV01> index);

 private:
  void StoreValues(int32_t key, const RkIntArray& values) override;

  Ref<TQelIndexV01> index_;
};

class TWordsDatabase40 final : public Implements<IWordsDatabase> {
 public:
  // A word becomes a record of `store`, whose one field is a short string of 255 characters, and
  // takes that record's number; without a store, words count from 1. Its keys go to `index`, if
  // there is one, through a buffer of `mem_kb` kilobytes.
  TWordsDatabase40(Ref<TAbstractBase> store, Ref<TQelIndexV01> index, int32_t mem_kb);

  int32_t AddWord(std::string_view word) override;
  void Flush() override;
  int32_t LastId() override { return last_id_; }

 private:
  int32_t last_id_ = 0;
  Ref<TAbstractBase> store_;
  Ref<TQelIndexV01> index_;
  std::optional<TInt2IntBufferBI> buffer_;  // with an index
  RkIntArray keys_;                         // of the last word; its memory serves again
};

}  // namespace rkdb
