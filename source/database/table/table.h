#pragma once

#include <rkdb/table.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "database/table/abstract_table.h"
#include "database/table/listeners.h"

namespace rkdb {

// A table whose rows can change. A change is stored and then reported: to the listeners of each
// top-level field in turn, then to those of the whole table. The two steps are one transaction.
//
// A listener may use the table, add listeners, and release the table or its owner; both live until
// the change is over. The listeners belong to the table, so a row that outlives it holds none.
class RkPersistTable final : public RkAbstractPersistTable, public IRkDBTable {
 public:
  static constexpr uint8_t kClassID = 23;
  static constexpr std::string_view kClassName = "RkPersistTable";

  using RkAbstractPersistTable::RkAbstractPersistTable;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }

  Ref<IRkDBGroup> NewGroup() override { return NewRow(); }
  int32_t Insert(const Ref<IRkDBGroup>& group) override;
  Ref<IRkDBDocument> GetOrCreateDocument(int32_t row_id) override;
  void Update(const Ref<IRkDBDocument>& document) override;
  bool Delete(int32_t row_id) override;
  void AddListener(std::string_view field_name, const Ref<IRkDBDataListener>& listener) override;

  // `Update` with a row that is already in this table's stored form.
  void UpdateBinary(int32_t row_id, const RkDBBinaryRec& rec);

  // `AddListener` for one that keeps an index in step with the rows, and may call the host.
  void AddIndexListener(std::string_view field_name, const Ref<IRkDBDataListener>& listener,
                        bool calls_host);

  // Not to be called during a change.
  void RemoveListeners() { listeners_.Clear(); }

  // True within a change for as long as an index has not heard of it.
  bool HasUntoldIndexes() const { return listeners_.HasUntoldIndexes(); }

  // Runs `action` as the change under way ends, also when it fails. It replaces an earlier one.
  void CallAfterChange(std::function<void()> action) { after_change_ = std::move(action); }

 private:
  std::optional<int32_t> FieldToHear(std::string_view field_name) const;
  RkDBBinaryRec PackNewRow(RowChange& change, const RowVersions& rows);
  void ReplaceRow(RowChange& change, const RowVersions& rows, const RkDBBinaryRec& rec);
  template <class Store>
  void ChangeRow(RowChange& change, const RowVersions& rows, Store&& store);
  void EndChange();

  TableListeners listeners_;
  std::function<void()> after_change_;
};

}  // namespace rkdb
