/*
 * Filters the changes that a record base reports by the index's lock state before they reach the
 * virtual update methods. The change methods and their checks share `PassedOn`, so a check judges
 * the same parts that the update would get. While updates are deferred, `Changed()` collects the
 * record numbers, and a record's old content is passed on just once.
 */
#include "fulltext/engine/indexes/base_index.h"

#include <type_traits>

#include "frame/errors.h"

namespace rkdb {
namespace {

[[noreturn]] void RaiseNoRecordUpdate(const TQelObject& index) {
  RaiseFmt("This function is not implimented in %s", index.ClassName());
}

// A bulk load takes only the new values of a field, but both versions of a record.
template <class Part>
constexpr bool kBulkTakesOld = std::is_same_v<Part, ByteView>;

}  // namespace

// Under a deferring lock, a record that goes from A to B and then to C passes on (A, nothing) the
// first time and nothing the second. The new content can wait, as the record is marked in
// `Changed()`.
template <class Part>
std::optional<std::pair<Part, Part>> TAbstractBaseIndex::PassedOn(bool first_locked, Part old_part,
                                                                  Part new_part) const {
  if (BulkLoading()) return std::pair(kBulkTakesOld<Part> ? old_part : Part(), new_part);
  if (LockState() == lsActive) return std::pair(old_part, new_part);
  // A record that was empty before has nothing to remove, but the callers still mark it. An index
  // that is neither active nor deferring ends here too.
  if (!first_locked || old_part.empty()) return std::nullopt;
  return std::pair(old_part, Part());
}

void TAbstractBaseIndex::ChangeValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                      TIndexValues new_values) {
  const bool first_locked = IsFirstLockedChange(rec);
  if (const auto passed = PassedOn(first_locked, old_values, new_values)) {
    UpdateValues(rec, field_type, passed->first, passed->second);
  }
  // Marked last: if the update raises, the record stays unmarked, and its next change still passes
  // on the old values.
  if (first_locked) Changed().SetBit(rec, true);
}

void TAbstractBaseIndex::ChangeRecord(int32_t rec, ByteView old_record, ByteView new_record) {
  // Read before the update, because an `UpdateRecord` that calls `ChangeValues` may mark the
  // record itself; setting the bit again below does no harm.
  const bool first_locked = IsFirstLockedChange(rec);
  if (const auto passed = PassedOn(first_locked, old_record, new_record)) {
    UpdateRecord(rec, passed->first, passed->second);
  }
  if (first_locked) Changed().SetBit(rec, true);
}

void TAbstractBaseIndex::CheckChangeValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                           TIndexValues new_values) const {
  // Nothing is marked here, so the change that follows still counts as the record's first.
  if (const auto passed = PassedOn(IsFirstLockedChange(rec), old_values, new_values)) {
    CheckUpdateValues(rec, field_type, passed->first, passed->second);
  }
}

void TAbstractBaseIndex::CheckChangeRecord(int32_t rec, ByteView old_record,
                                           ByteView new_record) const {
  if (const auto passed = PassedOn(IsFirstLockedChange(rec), old_record, new_record)) {
    CheckUpdateRecord(rec, passed->first, passed->second);
  }
}

bool TAbstractBaseIndex::IsFirstLockedChange(int32_t rec) const {
  return Deferring() && !Changed().GetBit(rec);
}

Ref<IRkDataFile> TAbstractBaseIndex::OrderRecords(const Ref<IRkBitArray>& /*records*/,
                                                  int32_t /*mode*/,
                                                  const TRecordMap& /*record_map*/) {
  RaiseFmt("Cannot order with: %s", ClassName());
}

void TAbstractBaseIndex::UpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                      ByteView /*new_record*/) {
  RaiseNoRecordUpdate(*this);
}

// Raises like the update itself, so an index without record updates is found out before any index
// has changed.
void TAbstractBaseIndex::CheckUpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                           ByteView /*new_record*/) const {
  RaiseNoRecordUpdate(*this);
}

TAbstractBase& TAbstractBaseIndex::Base() const {
  RaiseFmtIf(!base_, "Index %s is not linked to a base", ClassName());
  return *base_;
}

}  // namespace rkdb
