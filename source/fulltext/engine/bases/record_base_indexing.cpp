// How a record base finds, feeds and rebuilds its indexes.

#include <vector>

#include "frame/errors.h"
#include "frame/log.h"
#include "frame/progress.h"
#include "fulltext/engine/bases/index_feed.h"
#include "fulltext/engine/bases/record_base.h"
#include "fulltext/engine/bases/value_collector.h"
#include "fulltext/engine/qel_lock.h"
#include "platform/cast.h"

namespace rkdb {
namespace {

// Progress is reported, and a wish to stop noticed, after records 7, 14, 21 and so on.
constexpr int32_t kRecordsPerReport = 7;

// `Includes` alone does not settle it: an object it accepts but whose class has another name is no
// match.
bool IsExactly(const TQelObject& object, const TQelClass& qel_class) {
  return qel_class.Includes(object) && object.ClassName() == qel_class.ClassName;
}

}  // namespace

// Without a container table `container` is null, and the check of the index's container is
// skipped. That check covers an index found in the chain as well as one just made.
Ref<TAbstractBaseIndex> TAbstractBaseV01::GetIndex(uint8_t field_id, uint8_t container_no,
                                                   const TQelClass& index_class, bool no_create) {
  const Ref<TContainerTable>& table = Container()->Table();
  const Ref<TAbstractPacketContainer> container =
      table ? table->GetContainer(container_no) : nullptr;
  Ref<TAbstractBaseIndex> index(FindIndex(field_id, index_class));
  if (!index && !no_create && !IsReadOnly()) {
    const Ref<TQelObject> created = index_class.Create(field_id, container, 0);
    index = Ref(&InstanceAs<TAbstractBaseIndex>(created));
    MarkModified();
    LinkIndex(index);
  }
  if (index && container && index->Container() != container) {
    RaiseFmt("Invalid container %d, but not %d", container->Number(), index->Container()->Number());
  }
  return index;
}

TAbstractBaseIndex* TAbstractBaseV01::FindIndex(uint8_t field_id,
                                                const TQelClass& index_class) const {
  for (TAbstractBaseIndex* index = IndexChain(field_id); index; index = index->Next()) {
    if (IsExactly(*index, index_class)) return index;
    // An ordinary field may chain indexes of several classes, so the search goes on past a
    // mismatch. A countable ID admits one class only, and a different one there is an error rather
    // than a miss.
    RaiseFmtIf(field_id >= kFirstCountableId, "Countable index with id %d have type %s but not %s",
               field_id, index->ClassName(), index_class.ClassName);
  }
  return nullptr;
}

// Presents a stored record to the indexes as if it had just been added, with an empty old side. An
// index whose ID is no field ID gets the whole record; a field index gets just the values of its
// field, and no call when there are none.
void TAbstractBaseV01::FeedAsNew(Indexes indexes, int32_t rec) {
  ValueCollector values;
  std::vector<std::byte> record = NewRecordBuffer();
  if (!ReadRecord(rec, record, values.CollectNew())) return;
  for (const Ref<TAbstractBaseIndex>& index : indexes) {
    if (!IsFieldIndexId(index->ObjectId())) {
      index->ChangeRecord(rec, {}, record);
    } else if (const ValueCollector::Field* field = values.Find(index->ObjectId())) {
      index->ChangeValues(rec, field->Type, {}, field->NewValues);
    }
  }
}

// False when `progress` stopped it.
bool TAbstractBaseV01::FeedAllRecords(Indexes indexes, const TPercentCallBack& progress) {
  const Ref<IRkBitArray> rest = GetRecords();
  const int32_t total = rest->Count();
  int32_t done = 0;
  for (int32_t rec; rest->PopFirst(rec);) {
    FeedAsNew(indexes, rec);
    if (++done % kRecordsPerReport != 0) continue;
    // The share is scaled to 99 and then raised by 1, so a complete pass reports 100 and a start
    // near nothing reports 1.
    if (AsksToStop(progress, RoundedShare(done, total, 99) + 1)) return false;
  }
  return true;
}

// Only the indexes that are invalid at the start take part, and one pass over the records feeds
// them all. They are then finished one by one.
void TAbstractBaseV01::Reindex(const TPercentCallBack& progress) {
  const QelLock lock;
  std::vector<Ref<TAbstractBaseIndex>> invalid;
  for (const Ref<TAbstractBaseIndex>& index : AllIndexes()) {
    if (index->LockState() == lsInvalid) invalid.push_back(index);
  }
  try {
    for (const auto& index : invalid) index->StartBulk();
    bool stopped = !FeedAllRecords(invalid, progress) || AsksToStop(progress, 0);
    for (const auto& index : invalid) {
      // A stop between two indexes keeps those already finished and aborts the rest.
      if (stopped) {
        index->AbortBulk();
      } else {
        index->FinishBulk(progress);
        stopped = AsksToStop(progress, 100);
      }
    }
  } catch (...) {
    // This reaches every index of the list, whether its bulk load had not started, was under way
    // or was finished, so `AbortBulk` must accept each of these states.
    for (const auto& index : invalid) RunOrLog(index->ClassName(), [&] { index->AbortBulk(); });
    throw;
  }
}

void TAbstractBaseV01::ReindexRecords(TAbstractBaseIndex& index, const Ref<IRkBitArray>& records) {
  const Ref<TAbstractBaseIndex> fed[] = {Ref(&index)};
  // Numbers that hold no record drop out here, so `records` may name more than the base contains.
  const Ref<IRkBitArray> rest = GetRecords()->Combine(records, boAnd);
  for (int32_t rec; rest->PopFirst(rec);) FeedAsNew(fed, rec);
}

}  // namespace rkdb
