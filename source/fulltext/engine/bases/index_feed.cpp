/*
 * Passes a record change to an index, as field values or as whole records, and marks indexes
 * invalid after a failed change. Check and Give choose by Field in the same way, so what one
 * examines is what the other applies.
 */
#include "fulltext/engine/bases/index_feed.h"

#include "frame/log.h"

namespace rkdb {

bool IsFieldIndexId(uint8_t id) { return id != 0 && id < TAbstractBase::kFirstCountableId; }

void IndexFeed::Check(int32_t rec, ByteView old_record, ByteView new_record) const {
  if (!Field) return Index->CheckChangeRecord(rec, old_record, new_record);
  Index->CheckChangeValues(rec, Field->Type, Field->OldValues, Field->NewValues);
}

void IndexFeed::Give(int32_t rec, ByteView old_record, ByteView new_record) const {
  if (!Field) return Index->ChangeRecord(rec, old_record, new_record);
  Index->ChangeValues(rec, Field->Type, Field->OldValues, Field->NewValues);
}

void IndexFeeds::InvalidateFirst(size_t count) const noexcept {
  ForEach([&count](const IndexFeed& feed) {
    if (count == 0) return;
    // Counted before the state is tested, so an index that is skipped still uses up its place.
    --count;
    TAbstractBaseIndex* index = feed.Index;
    if (index->LockState() != lsActive) return;
    // A failure here is logged, and the walk goes on to the remaining indexes.
    RunOrLog(index->ClassName(), [index] { index->SetLockState(lsInvalid); });
  });
}

}  // namespace rkdb
