#pragma once

#include <rkdb/table.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "database/table/abstract_table.h"

namespace rkdb {

using ListenersArray = std::vector<Ref<IRkDBDataListener>>;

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

 private:
  template <class Store>
  int32_t ChangeRow(const Ref<IRkDBGroup>& old_row, Ref<IRkDBGroup> new_row, Store&& store);
  void ReplaceRow(int32_t row_id, const RkDBBinaryRec& rec, const Ref<IRkDBGroup>& old_row,
                  const Ref<IRkDBGroup>& new_row);
  void Notify(int32_t row_id, const Ref<IRkDBGroup>& old_row, const Ref<IRkDBGroup>& new_row);
  void CallListeners(const ListenersArray& listeners, int32_t row_id,
                     const Ref<IRkDBDataObject>& old_data, const Ref<IRkDBDataObject>& new_data);

  ListenersArray listeners_;
  std::vector<ListenersArray> field_listeners_;  // one for each field, or empty while none listens
};

}  // namespace rkdb
