/*
 * Fetches an index from the record base and applies the caller's settings to it. They are given on
 * each call, not just when the index is made, so the latest call decides them; a null index is
 * passed on as it is.
 */
#include "fulltext/engine/bases/index_creator.h"

#include "fulltext/engine/bases/record_base.h"

namespace rkdb {

Ref<TQelIndexV01> TIndexCreator::TextIndex(uint8_t field_id, uint8_t container_no,
                                           bool keep_history, const TCharSet32& letters,
                                           const TCharMap* map) {
  Ref<TQelIndexV01> index = base_.GetIndex<TQelIndexV01>(field_id, container_no);
  if (index) index->SetCharset(letters, map, keep_history);
  return index;
}

Ref<TUsualIndV01> TIndexCreator::UsualIndex(uint8_t field_id, uint8_t container_no,
                                            KeyCompare compare) {
  Ref<TUsualIndV01> index = base_.GetIndex<TUsualIndV01>(field_id, container_no);
  if (index) index->Compare = compare;
  return index;
}

}  // namespace rkdb
