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

std::vector<IndexFeed> IndexFeedsOf(const TAbstractBase& base, const ValueCollector& values) {
  std::vector<IndexFeed> feeds;
  for (const ValueCollector::Field& field : values.Fields()) {
    if (!IsFieldIndexId(field.Id)) continue;
    for (TAbstractBaseIndex* index = base.IndexChain(field.Id); index; index = index->Next()) {
      feeds.push_back({index, &field});
    }
  }
  for (TAbstractBaseIndex* index = base.IndexChain(0); index; index = index->Next()) {
    feeds.push_back({index, nullptr});
  }
  return feeds;
}

void InvalidateFed(std::span<const IndexFeed> fed) noexcept {
  for (const IndexFeed& feed : fed) {
    TAbstractBaseIndex* index = feed.Index;
    if (index->LockState() != lsActive) continue;
    RunOrLog(index->ClassName(), [index] { index->SetLockState(lsInvalid); });
  }
}

}  // namespace rkdb
