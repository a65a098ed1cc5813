#pragma once

#include <cstdint>

#include "fulltext/engine/indexes/char_position_index.h"
#include "fulltext/engine/indexes/usual_index.h"
#include "words/charset.h"

namespace rkdb {

class TAbstractBaseV01;

// Finds or makes an index of the record base that it is part of, and gives the index its settings.
// The result is null when a read-only base lacks the index.
class TIndexCreator {
 public:
  explicit TIndexCreator(TAbstractBaseV01& base) : base_(base) {}
  TIndexCreator(const TIndexCreator&) = delete;
  TIndexCreator& operator=(const TIndexCreator&) = delete;

  Ref<TQelIndexV01> TextIndex(uint8_t field_id, uint8_t container_no, bool keep_history,
                              const TCharSet32& letters, const TCharMap* map);
  Ref<TUsualIndV01> UsualIndex(uint8_t field_id, uint8_t container_no, KeyCompare compare);

 private:
  TAbstractBaseV01& base_;
};

}  // namespace rkdb
