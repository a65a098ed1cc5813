/*
 * Keeps record entries sorted by key in one dense file, without storing the keys: each comparison
 * reads the key back through `KeyReader`. Entries with equal keys form a group, in which all but
 * the first carry the same-key bit. `UpdateValues` first removes the entries of changed values,
 * then `Place` sorts the new ones and finds their positions, and `Insert` writes them. `Compare`
 * must be assigned before a search or an update. The counted class gets its keys from `CountVal`
 * instead of a stored field.
 */
#include "fulltext/engine/indexes/usual_index.h"

#include <algorithm>
#include <string>
#include <utility>

#include "frame/errors.h"
#include "frame/progress.h"
#include "fulltext/engine/objects/abstract_base.h"
#include "sort/sort_item.h"

namespace rkdb {
namespace {

constexpr int32_t kEntrySize = sizeof(int32_t);

// A `rank_file` of 0 means that there is none.
struct StartPacket {
  int32_t entries = 0;
  int32_t lock_header = 0;
  int32_t rank_file = 0;
};

}  // namespace

ByteView TUsualIndV01::KeyReader(UsualEntry entry, KeyBuffer& buffer) {
  return Base().GetFieldInt(ObjectId(), entry.Element(), entry.Record(), buffer.Record);
}

// A stored 0 is no entry. A real one cannot be 0, since its element counts from 1: element 1 of
// record 0 is 0x01000000. The returned view may point into `buffer`, so the next read with the
// same buffer can overwrite it.
ByteView TUsualIndV01::GetKey(int32_t position, KeyBuffer& buffer) {
  const UsualEntry entry = EntryAt(position).WithSameKey(false);
  return entry.Stored() == 0 ? ByteView() : KeyReader(entry, buffer);
}

// With `kFirstAfter`, gives the first position whose key goes after `key`, otherwise the last
// whose key goes before it. For keys 10, 20, 20, 30 and `key` 20, the probes 0, 3, 1, 2 give 3; in
// the other mode the probes 0, 3, 1 give 0. A key of 40 takes two probes and gives 4.
int32_t TUsualIndV01::Find(ByteView key, KeyBuffer& buffer, FindMode mode) {
  CheckCompareAssigned();
  // The boundary lies between `low` and `high`. The two ends are tried first, since records often
  // come in order.
  const int32_t count = EntryCount();
  int32_t low = -1;
  int32_t high = count;
  do {
    const int32_t probe = low < 0 ? 0 : high == count ? count - 1 : (low + high) / 2;
    const ByteView stored = GetKey(probe, buffer);
    // A key that cannot be read ends the search with -1. `Place` and `Remove` report that as
    // corruption.
    if (stored.empty()) return -1;
    const int32_t order = Compare(stored, key);
    // Equal keys count as below the boundary only for `kFirstAfter`, which puts the boundary
    // behind their group; otherwise it lies in front of it.
    const bool below = order == 0 ? mode == kFirstAfter : order == kGoesFirst;
    (below ? low : high) = probe;
  } while (low + 1 < high);
  return mode == kFirstAfter ? high : low;
}

void TUsualIndV01::CheckUpdateValues(int32_t /*rec*/, uint8_t /*field_type*/,
                                     TIndexValues old_values, TIndexValues new_values) const {
  // An entry has seven bits for the element, so 127 is the highest that fits.
  RaiseFmtIf(std::max(old_values.size(), new_values.size()) > UsualEntry::kMaxElement,
             "nRep for field, indexing with %s must be lower than 128", ClassName());
  CheckCompareAssigned();
}

void TUsualIndV01::UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                TIndexValues new_values) {
  // The rank file is not updated along with the entries but dropped. The start packet names it, so
  // the index must be saved again.
  if (rank_file_) {
    MarkModified();
    QelDiscardAndNil(rank_file_);
  }
  CheckUpdateValues(rec, field_type, old_values, new_values);

  const size_t count = std::max(old_values.size(), new_values.size());
  KeyBuffer buffer;
  std::vector<Addition> additions;
  for (size_t i = 0; i < count; ++i) {
    const bool had = i < old_values.size();
    const bool has = i < new_values.size();
    // Values are matched by place. Going from A, B to A, C, D leaves element 1 alone, removes B as
    // element 2, and adds C and D as elements 2 and 3.
    if (had && has && Compare(old_values[i], new_values[i]) == 0) continue;
    const UsualEntry entry(rec, static_cast<uint8_t>(i + 1));
    if (had) Remove(old_values[i], entry, buffer);
    if (has) additions.push_back({new_values[i], entry});
  }
  // Placed only after all removals, since each removal shifts the entries behind it and would make
  // found positions stale.
  Place(additions, buffer);
  Insert(additions, buffer);
}

void TUsualIndV01::Remove(ByteView key, UsualEntry entry, KeyBuffer& buffer) {
  // Starts just behind the group of `key` and walks back until it meets `entry` or the group's
  // first entry, the one without the same-key bit. A `Find` result of -1 or 0 fails the check at
  // once.
  int32_t position = Find(key, buffer, kFirstAfter);
  UsualEntry stored(0);
  do {
    CheckIntact(position > 0);
    stored = EntryAt(--position);
  } while (stored.SameKey() && stored.WithSameKey(false) != entry);
  CheckIntact(stored.WithSameKey(false) == entry);

  const UsualEntry next = EntryAt(position + 1);
  // When the first entry of a group goes, the next one must become the first. If it kept its bit,
  // it would seem to belong to the group before it.
  if (!stored.SameKey() && next.SameKey()) {
    entries_->WriteInt(position + 1, next.WithSameKey(false).Stored());
  }
  entries_->DeleteRange(position * kEntrySize, kEntrySize);
}

// Sorts the additions, groups them and finds their positions among the present entries.
void TUsualIndV01::Place(std::span<Addition> additions, KeyBuffer& buffer) {
  // The order in which this sort leaves equal keys is the order in which they are stored.
  for (size_t i = 0; i < additions.size(); ++i) {
    for (size_t j = i + 1; j < additions.size(); ++j) {
      if (Compare(additions[i].key, additions[j].key) == kGoesAfter) {
        std::swap(additions[i], additions[j]);
      }
    }
  }
  // An addition whose key equals the previous one gets the same-key bit, so the first never has
  // it. Positions must not fall from one addition to the next; the same check catches a -1 from
  // `Find`.
  const Addition* previous = nullptr;
  for (Addition& addition : additions) {
    if (EntryCount() != 0) addition.position = Find(addition.key, buffer, kFirstAfter);
    CheckIntact(addition.position >= (previous ? previous->position : 0));
    addition.entry =
        addition.entry.WithSameKey(previous && Compare(previous->key, addition.key) == 0);
    previous = &addition;
  }
}

// Group by group from the last, so that the positions of the others stay true.
void TUsualIndV01::Insert(std::span<const Addition> additions, KeyBuffer& buffer) {
  while (!additions.empty()) {
    // Walks back to the start of the last group, which is written in one piece. If 22 and 25 both
    // belong at position 3, 25 goes in first and 22 then pushes it to 4.
    size_t first = additions.size() - 1;
    while (additions[first].entry.SameKey()) --first;
    const Addition& head = additions[first];
    std::string group;
    // The position lies behind any stored entries with this key, so the group's first entry gets
    // the same-key bit if the entry before has an equal key. The entry after has a later key, so
    // its bit needs no change.
    AppendLE<int32_t>(group, head.entry.WithSameKey(JoinsGroup(head, buffer)).Stored());
    for (const Addition& equal : additions.subspan(first + 1)) {
      AppendLE<int32_t>(group, equal.entry.Stored());
    }
    entries_->Insert(head.position * kEntrySize, AsBytes(group));
    additions = additions.first(first);
  }
}

bool TUsualIndV01::JoinsGroup(const Addition& addition, KeyBuffer& buffer) {
  if (addition.position == 0) return false;
  const ByteView before = GetKey(addition.position - 1, buffer);
  CheckIntact(!before.empty());
  return Compare(before, addition.key) == 0;
}

void TUsualIndV01::CheckCompareAssigned() const {
  RaiseFmtIf(!Compare, "Compare not assigned for index %s", ClassName());
}

void TUsualIndV01::CheckIntact(bool intact) const {
  RaiseFmtIf(!intact, "%s corrupted...", ClassName());
}

bool TUsualIndV01::EndBulk(const TPercentCallBack& progress) {
  // Updates are written directly, so no collected work is left to apply. Returning false, as when
  // `Compare` is missing, makes `FinishBulk` drop the index.
  return Compare && !AsksToStop(progress, 100);
}

void TUsualIndV01::DoLoad(int32_t id) {
  StartPacket packet;
  Container()->ReadPacketZ(id, BytesOf(packet));
  entries_ = Own(Container()->NewVirtualFile(packet.entries));
  CheckIntact(entries_->Data()->IsDense());
  LoadLockHeader(packet.lock_header);
  if (packet.rank_file != 0) rank_file_ = Own(Container()->NewVirtualFile(packet.rank_file));
}

void TUsualIndV01::DoSave(int32_t& id) {
  // A rank file that is not the index's own is saved as 0 here, while `StoreTo` copies whichever
  // one is present.
  StartPacket packet{entries_->Save(), SaveLockHeader(), HasOwnRankFile() ? rank_file_->Save() : 0};
  Storage()->UpdatePacket(id, BytesOf(packet));
}

int32_t TUsualIndV01::StoreTo(TAbstractPacketContainer& target) {
  StartPacket packet{entries_->StoreTo(target), StoreLockHeaderTo(target),
                     rank_file_ ? rank_file_->StoreTo(target) : 0};
  return target.Storage()->AddPacket(BytesOf(packet));
}

void TUsualIndV01::DoDelete(int32_t id) {
  entries_->Erase();
  QelDiscardAndNil(rank_file_);
  TAbstractBaseIndex::DoDelete(id);
}

void TUsualIndV01::DoRelease() {
  entries_ = rank_file_ = nullptr;
  TAbstractBaseIndex::DoRelease();
}

bool TUsualIndV01::CheckModified() {
  return TAbstractBaseIndex::CheckModified() || entries_->IsModified() ||
         (HasOwnRankFile() && rank_file_->IsModified());
}

// A usual index never defers, so its key always reaches `UpdateValues`.
void TUsualCntV01::CheckUpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                     ByteView /*new_record*/) const {
  CheckCountValAssigned(*this, CountVal);
  CheckCompareAssigned();
}

void TUsualCntV01::UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) {
  constexpr CountedValues::Shape kShape{.MaxCount = 1, .ValueSize = kCountedKeySize};
  // Both keys are computed before an entry is touched, so an event that raises leaves the entries
  // as they were. An empty record yields no key, which makes the change a pure insertion or
  // removal.
  const CountedValues old_key(*this, CountVal, kShape, kOldRecord, rec, old_record);
  const CountedValues new_key(*this, CountVal, kShape, kNewRecord, rec, new_record);
  ChangeValues(rec, kIntegerField, old_key.Values(), new_key.Values());
}

ByteView TUsualCntV01::KeyReader(UsualEntry entry, KeyBuffer& buffer) {
  const ByteView stored = TUsualIndV01::KeyReader(entry, buffer);
  // Only element 1 can be computed, because `UpdateRecord` asks for at most one key.
  if (!stored.empty() || entry.Element() != 1 || !CountVal) return stored;
  // Cleared as `CountedValues` clears its cells, so that bytes the event leaves unwritten compare
  // equal in both.
  FillBytes(buffer.Counted, 0);
  const bool has = Base().VisitRecord(entry.Element(), entry.Record(), buffer.Counted, CountVal);
  return has ? ByteView(buffer.Counted) : ByteView();
}

}  // namespace rkdb
