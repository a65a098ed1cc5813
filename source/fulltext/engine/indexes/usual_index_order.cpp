// How a usual index orders a set of records.

#include <array>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "frame/errors.h"
#include "fulltext/engine/indexes/usual_index.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/engine/temp_stream.h"
#include "fulltext/engine/useful.h"
#include "storage/objects/data_file.h"

namespace rkdb {
namespace {

constexpr int32_t kBatchSize = 1024;
using Batch = std::array<int32_t, kBatchSize>;

// Both sorts order their items by two fields and carry a third along.
constexpr size_t kPayloadField = 2;

std::unique_ptr<TWin32Sort> NewSorter() { return NewQelSort(IntegerSortKey(0), IntegerSortKey(1)); }

// The payloads of the sorter's items, in order.
Ref<IRkDataFile> ReadPayloads(TWin32Sort& sorter) {
  sorter.Prepare();
  const Ref<IRkDataFile> file = RkAllocTemporaryDataFile();
  Batch batch;
  for (int32_t done = 0; done < sorter.Count(); done += kBatchSize) {
    const int32_t count = SmallerOf(kBatchSize, sorter.Count() - done);
    for (int32_t i = 0; i < count; ++i) batch[i] = SortField(sorter.Next(), kPayloadField);
    file->Write(file->Size(), batch.data(), count * int32_t{sizeof(int32_t)});
  }
  return file;
}

}  // namespace

Ref<IRkDataFile> TUsualIndV01::OrderRecords(const Ref<IRkBitArray>& records, int32_t mode,
                                            const TRecordMap& record_map) {
  RaiseIf(!records, "OrderRecords: no set of records");
  if (!rank_file_) BuildRanks();
  // The complement of a number reverses the order, and cannot overflow.
  const int32_t direction = (mode & kOrderDescending) != 0 ? ~0 : 0;
  const Ref<VirtualFile> ranks = rank_file_;
  const std::unique_ptr<TWin32Sort> sorter = NewSorter();
  const Ref<IRkBitArray> rest = records->Clone();
  Batch batch;
  while (const uint16_t count = rest->GetSomeBits(batch.data(), kBatchSize)) {
    for (const int32_t rec : std::span(batch).first(count)) {
      const int32_t ranked = record_map ? record_map(rec) : rec;
      const int32_t rank =
          ranked < 0 ? std::numeric_limits<int32_t>::max() : ranks->ReadInt(ranked);
      sorter->Add(MakeSortItem(rank ^ direction, rec ^ direction, rec));
    }
    rest->SetRange(batch[0], batch[count - 1], false);
  }
  return ReadPayloads(*sorter);
}

// The ranks are sorted by record first, so that the file is written from front to back.
void TUsualIndV01::BuildRanks() {
  const std::unique_ptr<TWin32Sort> sorter = NewSorter();
  Batch batch;
  int32_t rank = 0;
  for (int32_t position = 0; position < EntryCount(); ++position) {
    if (position % kBatchSize == 0) entries_->Read(position * sizeof(int32_t), BytesOf(batch));
    const UsualEntry entry(batch[position % kBatchSize]);
    if (!entry.SameKey()) rank = position + 1;
    if (entry.Element() == 1) sorter->Add(MakeSortItem(entry.Record(), 0, rank));
  }
  sorter->Prepare();

  Ref<VirtualFile> ranks =
      IsReadOnly() ? NewTempVirtualFile() : Own(Container()->NewVirtualFile(0));
  ranks->WriteInt(sorter->Count(), 0);
  for (ByteView item = sorter->Next(); !item.empty(); item = sorter->Next()) {
    ranks->WriteInt(SortField(item, 0), SortField(item, kPayloadField));
  }
  rank_file_ = std::move(ranks);
}

}  // namespace rkdb
