#include "database/table/listeners.h"

#include <utility>

#include "database/data/host_data.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

Ref<IRkDBDataObject> PartOf(const Ref<IRkDBGroup>& row, std::optional<int32_t> field) {
  if (row && field) return row->GetItem(*field);
  return row;
}

}  // namespace

void TableListeners::Add(std::optional<int32_t> field, const Ref<IRkDBDataListener>& listener,
                         bool is_index, bool calls_host) {
  ListenersArray& list = field ? field_listeners_[*field] : listeners_;
  list.push_back({.target = listener,
                  .index_number = is_index ? index_count_ : kNoIndex,
                  .calls_host = calls_host});
  if (is_index) ++index_count_;
}

void TableListeners::Clear() {
  // The listeners go last, so that a host's destructor finds the table in order.
  const TableListeners old = std::exchange(*this, {});
}

bool TableListeners::HasUntoldIndexes() const {
  for (const RowChange* change = innermost_; change; change = change->outer_) {
    if (change->stage_ == RowChange::kTellingAnIndex) return true;
    if (change->indexes_told_ < change->index_count_) return true;
  }
  return false;
}

RowChange::RowChange(RkAbstractPersistTable& table, TableListeners& listeners)
    : table_(table),
      listeners_(listeners),
      outer_(std::exchange(listeners.innermost_, this)),
      held_table_(&table),
      held_owner_(table.Owner()) {}

void RowChange::TakeRow(int32_t row_id) {
  RkPersistRecStorage::CheckRecNo(row_id);
  for (RowChange* change = outer_; change; change = change->outer_) {
    if (change->row_id_ != row_id) continue;
    RaiseFmtIf(change->stage_ != kStored, "Row %d cannot change from inside a callback for it",
               row_id);
    change->TellRemainingIndexes();
  }
  row_id_ = row_id;
}

void RowChange::KeepRows(const RowVersions& rows) {
  index_rows_ = rows;
  CopyIndexRows();
}

std::exception_ptr RowChange::Report(int32_t row_id, const RowVersions& rows) {
  row_id_ = row_id;
  stage_ = kStored;
  index_count_ = listeners_.index_count_;
  if (!index_rows_are_copies_) index_rows_ = rows;
  const uint64_t faults_before = table_.Storage()->GetFaultCount();
  try {
    Notify(&rows);
  } catch (...) {
    while (indexes_told_ < index_count_) {
      RunOrLog("Telling an index", [this] { TellRemainingIndexes(); });
    }
    // Even a lack of memory, when the host reports it: only a fault of the storage abandons.
    if (host_raised_ && table_.Storage()->GetFaultCount() == faults_before) {
      return std::current_exception();
    }
    throw;
  }
  return nullptr;
}

// Atomic in its own right, since its failure may never reach the caller of this change.
void RowChange::TellRemainingIndexes() {
  RunAtomically(*table_.Storage(), [this] { Notify(nullptr); });
}

// Calls the indexes that have not been told, and with `host_rows` the host's listeners among them.
void RowChange::Notify(const RowVersions* host_rows) {
  int32_t indexes_passed = 0;
  for (const auto& [field, listeners] : listeners_.field_listeners_) {
    CallListeners(listeners, field, host_rows, indexes_passed);
  }
  CallListeners(listeners_.listeners_, std::nullopt, host_rows, indexes_passed);
}

// The list may grow meanwhile; whoever joins it hears of the next change.
void RowChange::CallListeners(const ListenersArray& listeners, std::optional<int32_t> field,
                              const RowVersions* host_rows, int32_t& indexes_passed) {
  for (size_t i = 0, count = listeners.size(); i < count; ++i) {
    IRkDBDataListener& target = *listeners[i].target;
    if (listeners[i].index_number == TableListeners::kNoIndex) {
      if (!host_rows) continue;
      KeepRowsFromHost();
      try {
        Tell(target, field, *host_rows);
      } catch (...) {
        host_raised_ = true;
        throw;
      }
    } else if (listeners[i].index_number < index_count_ && indexes_passed++ == indexes_told_) {
      if (listeners[i].calls_host) KeepRowsFromHost();
      TellIndex(target, field);
    }
  }
}

void RowChange::TellIndex(IRkDBDataListener& index, std::optional<int32_t> field) {
  ++indexes_told_;
  stage_ = kTellingAnIndex;
  try {
    Tell(index, field, index_rows_);
  } catch (...) {
    stage_ = kStored;
    throw;
  }
  stage_ = kStored;
}

void RowChange::Tell(IRkDBDataListener& listener, std::optional<int32_t> field,
                     const RowVersions& rows) {
  const Ref<IRkDBDataObject> old_data = PartOf(rows.old_row, field);
  const Ref<IRkDBDataObject> new_data = PartOf(rows.new_row, field);
  listener.OnChange(row_id_, table_.GetChangeCount(), old_data, new_data);
}

// The host may write to the rows that it gets, so the indexes that are still to come get copies.
void RowChange::KeepRowsFromHost() {
  if (indexes_told_ == index_count_ || index_rows_are_copies_) return;
  CopyIndexRows();
}

void RowChange::CopyIndexRows() {
  index_rows_are_copies_ = true;
  for (Ref<IRkDBGroup>* row : {&index_rows_.old_row, &index_rows_.new_row}) {
    if (!*row) continue;
    const Ref<RkDBGroupImpl> copy = table_.NewRow();
    CopyGroup(**row, *copy, copy->Schema());
    *row = copy;
  }
}

}  // namespace rkdb
