// Who listens to a table, and how a row change reaches them.
#pragma once

#include <rkdb/table.h>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "database/table/abstract_table.h"

namespace rkdb {

class RowChange;

// The listeners of one table, to whole rows or to one top-level field, and the changes under way
// that they hear of. The indexes among them are numbered in the order in which they were added.
class TableListeners {
 public:
  // Without a `field`, the listener gets whole rows. An index that `calls_host` lets the host
  // change the rows that the indexes after it are to hear of, as the host's own listeners can.
  void Add(std::optional<int32_t> field, const Ref<IRkDBDataListener>& listener, bool is_index,
           bool calls_host = false);

  // Not to be called during a change.
  void Clear();

  // True within a change for as long as an index has not heard of it.
  bool HasUntoldIndexes() const;

 private:
  friend class RowChange;

  static constexpr int32_t kNoIndex = -1;

  struct Listener {
    Ref<IRkDBDataListener> target;
    int32_t index_number;  // the indexes are numbered as they are added
    bool calls_host;
  };
  using ListenersArray = std::vector<Listener>;

  ListenersArray listeners_;
  std::map<int32_t, ListenersArray> field_listeners_;  // by field
  int32_t index_count_ = 0;
  RowChange* innermost_ = nullptr;  // of the changes under way, which the host may nest
};

// A row before and after a change; null where there is none.
struct RowVersions {
  Ref<IRkDBGroup> old_row;
  Ref<IRkDBGroup> new_row;
};

// One change of one row, from before its old content is read until all have heard of it.
//
// Whatever the host's listeners do, every index hears of the change as it was stored, and of the
// changes of one row in their order. So an index is told even after a listener has raised, and
// ahead of its turn when a listener changes the row again.
class RowChange {
 public:
  RowChange(RkAbstractPersistTable& table, TableListeners& listeners);
  RowChange(const RowChange&) = delete;
  RowChange& operator=(const RowChange&) = delete;
  ~RowChange() { listeners_.innermost_ = outer_; }

  // Whether the host has begun it inside another change of the table.
  bool IsNested() const { return outer_ != nullptr; }

  // Comes before the row is read or stored, and lets the indexes catch up with it. Raises while
  // another change of that row is waiting for a compressor or for an index's callback.
  void TakeRow(int32_t row_id);

  int32_t RowId() const { return row_id_; }

  // Gives the indexes copies of `rows` at once, for rows that the host may change before they are
  // stored. The indexes then hear of these copies.
  void KeepRows(const RowVersions& rows);

  // For the change that has just been stored. Raises what the first index to fail raised. What a
  // host's listener raised is returned instead, to be raised once the change is over: the row is
  // stored and every index told, so it cut nothing short.
  std::exception_ptr Report(int32_t row_id, const RowVersions& rows);

 private:
  friend class TableListeners;
  using ListenersArray = TableListeners::ListenersArray;

  enum Stage : uint8_t { kPreparing, kTellingAnIndex, kStored };

  void TellRemainingIndexes();
  void Notify(const RowVersions* host_rows);
  void CallListeners(const ListenersArray& listeners, std::optional<int32_t> field,
                     const RowVersions* host_rows, int32_t& indexes_passed);
  void TellIndex(IRkDBDataListener& index, std::optional<int32_t> field);
  void Tell(IRkDBDataListener& listener, std::optional<int32_t> field, const RowVersions& rows);
  void KeepRowsFromHost();
  void CopyIndexRows();

  RkAbstractPersistTable& table_;
  TableListeners& listeners_;
  RowChange* const outer_;

  // A database that the host closed meanwhile would commit a row that not all indexes know.
  const Ref<RkPersistObject> held_table_;
  const Ref<RkPersistObject> held_owner_;

  int32_t row_id_ = 0;
  Stage stage_ = kPreparing;
  int32_t index_count_ = 0;   // those that were there as the row was stored
  int32_t indexes_told_ = 0;  // the first so many of them, in the order of calling
  RowVersions index_rows_;
  bool index_rows_are_copies_ = false;
  bool host_raised_ = false;
};

}  // namespace rkdb
