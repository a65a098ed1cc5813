#include "database/table/table.h"

#include <exception>

#include "database/data/host_data.h"
#include "database/data/row_format.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

// The row storage takes no bytes for no row, so the change would be lost without a word.
void CheckNotEmpty(const RkDBBinaryRec& rec) {
  RaiseIf(rec.Data.empty(), "Cannot store a row of no bytes");
}

}  // namespace

// `store` changes the row storage and returns the row's id.
template <class Store>
void RkPersistTable::ChangeRow(RowChange& change, const RowVersions& rows, Store&& store) {
  std::exception_ptr host_failure;
  try {
    RunAtomically(*Storage(), [&] { host_failure = change.Report(store(), rows); });
  } catch (...) {
    RunOrLog("Ending a failed change", [this] { EndChange(); });
    throw;
  }
  if (!host_failure) return EndChange();
  RunOrLog("Ending a failed change", [this] { EndChange(); });
  std::rethrow_exception(host_failure);
}

void RkPersistTable::EndChange() {
  if (after_change_) std::exchange(after_change_, nullptr)();
}

int32_t RkPersistTable::Insert(const Ref<IRkDBGroup>& group) {
  RowChange change(*this, listeners_);
  // Listeners and indexes get what is stored, and not a host's object that may answer otherwise.
  const RowVersions rows{.old_row = nullptr, .new_row = OwnGroup(group)};
  const RkDBBinaryRec rec = PackNewRow(change, rows);
  CheckNotEmpty(rec);
  if (change.IsNested()) change.TakeRow(RecStorage().LowestFreeId());
  ChangeRow(change, rows, [&] { return RecStorage().AppendRecord(rec); });
  return change.RowId();
}

// The document is for a change, so a hollow id gives an empty one, as a free id does.
Ref<IRkDBDocument> RkPersistTable::GetOrCreateDocument(int32_t row_id) {
  Ref<RkDBGroupImpl> row = ReadRow(row_id, RkRowAccess::kChange);
  return MakeRef<RkDBDocumentImpl>(row_id, row ? std::move(row) : NewRow());
}

void RkPersistTable::Update(const Ref<IRkDBDocument>& document) {
  RowChange change(*this, listeners_);
  const int32_t row_id = Present(document).GetDocID();
  const Ref<IRkDBGroup> new_row = OwnGroup(document->GetData());
  change.TakeRow(row_id);
  const RowVersions rows{.old_row = ReadRow(row_id, RkRowAccess::kChange), .new_row = new_row};
  ReplaceRow(change, rows, PackNewRow(change, rows));
}

// As `PackRecord`. The compressor runs once the row is packed, and may change the host's group
// meanwhile; the indexes are to hear of the row as it is stored.
RkDBBinaryRec RkPersistTable::PackNewRow(RowChange& change, const RowVersions& rows) {
  if (!IsCompressed()) return PackRecord(rows.new_row);
  const RkDBBinaryRec rec{PackRow(rows.new_row, StructInfo())};
  change.KeepRows(rows);
  return ConvertRow(rec, true);
}

void RkPersistTable::UpdateBinary(int32_t row_id, const RkDBBinaryRec& rec) {
  RowChange change(*this, listeners_);
  change.TakeRow(row_id);
  const RowVersions rows{.old_row = ReadRow(row_id, RkRowAccess::kChange), .new_row = NewRow()};
  UnpackRecord(rec, rows.new_row);
  ReplaceRow(change, rows, rec);
}

void RkPersistTable::ReplaceRow(RowChange& change, const RowVersions& rows,
                                const RkDBBinaryRec& rec) {
  CheckNotEmpty(rec);
  ChangeRow(change, rows, [&] {
    RecStorage().WriteRecord(change.RowId(), rec);
    return change.RowId();
  });
}

// A hollow id has no row to delete and none to tell of, but it becomes free.
bool RkPersistTable::Delete(int32_t row_id) {
  RowChange change(*this, listeners_);
  change.TakeRow(row_id);
  const RowVersions rows{.old_row = ReadRow(row_id, RkRowAccess::kChange), .new_row = nullptr};
  if (!rows.old_row) {
    RunAtomically(*Storage(), [&] { RecStorage().DeleteRecord(row_id); });
    return false;
  }
  ChangeRow(change, rows, [&] {
    RecStorage().DeleteRecord(row_id);
    return row_id;
  });
  return true;
}

void RkPersistTable::AddListener(std::string_view field_name,
                                 const Ref<IRkDBDataListener>& listener) {
  RaiseIf(!listener, "AddListener: the listener is missing");
  listeners_.Add(FieldToHear(field_name), listener, false);
}

void RkPersistTable::AddIndexListener(std::string_view field_name,
                                      const Ref<IRkDBDataListener>& listener, bool calls_host) {
  listeners_.Add(FieldToHear(field_name), listener, true, calls_host);
}

std::optional<int32_t> RkPersistTable::FieldToHear(std::string_view field_name) const {
  if (field_name.empty()) return std::nullopt;
  return StructInfo().FieldIndex(field_name);
}

}  // namespace rkdb
