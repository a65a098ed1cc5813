#include "database/table/table.h"

#include "database/data/host_data.h"
#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

// Keeps a table and its owner alive while the host is being called. A database that was closed
// there would commit a row that only some of its indexes have heard of.
class TableHold {
 public:
  explicit TableHold(RkPersistObject& table) : table_(&table), owner_(table.Owner()) {}

 private:
  Ref<RkPersistObject> table_;
  Ref<RkPersistObject> owner_;
};

// The row storage takes no bytes for no row, so the change would be lost without a word.
void CheckNotEmpty(const RkDBBinaryRec& rec) {
  RaiseIf(rec.Data.empty(), "Cannot store a row of no bytes");
}

Ref<IRkDBDataObject> ItemOf(const Ref<IRkDBGroup>& row, int32_t index) {
  return row ? row->GetItem(index) : nullptr;
}

}  // namespace

// `store` changes the row storage and returns the row's id.
template <class Store>
int32_t RkPersistTable::ChangeRow(const Ref<IRkDBGroup>& old_row, Ref<IRkDBGroup> new_row,
                                  Store&& store) {
  const int32_t untold_before = std::exchange(untold_indexes_, untold_indexes_ + index_count_);
  int32_t row_id = 0;
  try {
    RunAtomically(*Storage(), [&] {
      row_id = store();
      Notify(row_id, old_row, new_row);
    });
  } catch (...) {
    RunOrLog("Ending a failed change", [&] { EndChange(untold_before); });
    throw;
  }
  EndChange(untold_before);
  return row_id;
}

void RkPersistTable::EndChange(int32_t untold_before) {
  untold_indexes_ = untold_before;
  if (after_change_) std::exchange(after_change_, nullptr)();
}

int32_t RkPersistTable::Insert(const Ref<IRkDBGroup>& group) {
  const TableHold hold(*this);
  const RkDBBinaryRec rec = PackRecord(group);
  CheckNotEmpty(rec);
  return ChangeRow(nullptr, group, [&] { return RecStorage().AppendRecord(rec); });
}

Ref<IRkDBDocument> RkPersistTable::GetOrCreateDocument(int32_t row_id) {
  if (Ref<IRkDBDocument> stored = GetDocument(row_id)) return stored;
  return MakeRef<RkDBDocumentImpl>(row_id, NewRow());
}

void RkPersistTable::Update(const Ref<IRkDBDocument>& document) {
  const TableHold hold(*this);
  const int32_t row_id = Present(document).GetDocID();
  const Ref<IRkDBGroup> new_row = document->GetData();
  const Ref<IRkDBGroup> old_row = ReadRow(row_id);
  ReplaceRow(row_id, PackRecord(new_row), old_row, new_row);
}

void RkPersistTable::UpdateBinary(int32_t row_id, const RkDBBinaryRec& rec) {
  const TableHold hold(*this);
  const Ref<IRkDBGroup> old_row = ReadRow(row_id);
  const Ref<IRkDBGroup> new_row = NewRow();
  UnpackRecord(rec, new_row);
  ReplaceRow(row_id, rec, old_row, new_row);
}

void RkPersistTable::ReplaceRow(int32_t row_id, const RkDBBinaryRec& rec,
                                const Ref<IRkDBGroup>& old_row, const Ref<IRkDBGroup>& new_row) {
  CheckNotEmpty(rec);
  ChangeRow(old_row, new_row, [&] {
    RecStorage().WriteRecord(row_id, rec);
    return row_id;
  });
}

bool RkPersistTable::Delete(int32_t row_id) {
  const TableHold hold(*this);
  const Ref<IRkDBGroup> old_row = ReadRow(row_id);
  if (!old_row) return false;
  ChangeRow(old_row, nullptr, [&] {
    RecStorage().DeleteRecord(row_id);
    return row_id;
  });
  return true;
}

void RkPersistTable::AddListener(std::string_view field_name,
                                 const Ref<IRkDBDataListener>& listener) {
  RaiseIf(!listener, "AddListener: the listener is missing");
  ListenersOf(field_name).push_back({.target = listener, .is_index = false});
}

void RkPersistTable::AddIndexListener(std::string_view field_name,
                                      const Ref<IRkDBDataListener>& listener) {
  ListenersOf(field_name).push_back({.target = listener, .is_index = true});
  ++index_count_;
}

void RkPersistTable::RemoveListeners() {
  // The listeners go last, so that a host's destructor finds the table in order.
  const ListenersArray listeners = std::exchange(listeners_, {});
  const std::vector<ListenersArray> field_listeners = std::exchange(field_listeners_, {});
  index_count_ = 0;
}

RkPersistTable::ListenersArray& RkPersistTable::ListenersOf(std::string_view field_name) {
  if (field_name.empty()) return listeners_;
  const int32_t index = StructInfo().FieldIndex(field_name);
  field_listeners_.resize(StructInfo().GetFieldCount());
  return field_listeners_[index];
}

void RkPersistTable::Notify(int32_t row_id, const Ref<IRkDBGroup>& old_row,
                            const Ref<IRkDBGroup>& new_row) {
  for (int32_t i = 0; i < Count32(field_listeners_); ++i) {
    if (field_listeners_[i].empty()) continue;
    CallListeners(field_listeners_[i], row_id, ItemOf(old_row, i), ItemOf(new_row, i));
  }
  if (!listeners_.empty()) CallListeners(listeners_, row_id, old_row, new_row);
}

// The list may grow meanwhile; whoever joins it hears of the next change.
void RkPersistTable::CallListeners(const ListenersArray& listeners, int32_t row_id,
                                   const Ref<IRkDBDataObject>& old_data,
                                   const Ref<IRkDBDataObject>& new_data) {
  for (size_t i = 0, count = listeners.size(); i < count; ++i) {
    listeners[i].target->OnChange(row_id, GetChangeCount(), old_data, new_data);
    if (listeners[i].is_index) --untold_indexes_;
  }
}

}  // namespace rkdb
