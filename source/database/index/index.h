#pragma once

#include <rkdb/guid.h>
#include <rkdb/indexes.h>
#include <rkdb/table.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frame/conversions.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

enum RkIndexAccessType : uint8_t {
  idx_atManual,  // the host fills the index
  idx_atExtern,  // a callback of the host computes the value from each row
  idx_atField,   // the value is a top-level field
};

// What an index is called and what feeds it.
struct RkIndexAccessInfo {
  RkIndexAccessType AccessType = idx_atManual;
  std::string IndexName;
  std::string TableName;  // empty for a manual index
  RkStrArray Params;
  std::string FieldName;  // or the name of the callback; empty for a manual index
  rkdb::Guid Guid;        // of the table, or of the database for a manual index
};

class RkIndex;

// Gives the value that a row has now; null when there is no such row.
using RkIndexGetRowDataCallBack = std::function<Ref<IRkDBDataObject>(RkIndex&, int32_t row_id)>;

// A kind of index as a value.
struct RkIndexClass {
  // A new index with no owner. Raises, with nothing stored, for a parameter that the kind refuses
  // and for access information that its start packet cannot hold.
  Ref<RkIndex> (*CreateWithAccess)(const Ref<IRkPacketStorage>& storage,
                                   const RkIndexAccessInfo& access_info);
};

// What the four kinds of index share. An index learns of row changes as a listener of its table.
class RkIndex : public RkPersistObjectByAction,
                public IRkDBDataListener,
                public virtual IRkDBIndex {
 public:
  // The class that "bit", "string", "usual" or "hash" stands for; null for any other word.
  static const RkIndexClass* FindIndexKind(std::string_view kind);

  // The index class with exactly that name; null when there is none.
  static const RkIndexClass* FindIndexClass(std::string_view class_name);

  // Opens a stored index.
  RkIndex(Ref<IRkPacketStorage> storage, int32_t id);

  // A new one; see `RkIndexClass`.
  RkIndex(Ref<IRkPacketStorage> storage, RkIndexAccessInfo access_info);

  void OnPersistAction(RkPersistAction& action) override;
  std::string GetMetaInfo(std::string_view name) override;
  void OnChange(int32_t row_id, int64_t change_count, const Ref<IRkDBDataObject>& old_data,
                const Ref<IRkDBDataObject>& new_data) override;

  // Applies one row change. `old_data` is null for an insertion and `new_data` for a deletion.
  virtual void UpdateRow(int32_t /*row_id*/, const Ref<IRkDBDataObject>& /*old_data*/,
                         const Ref<IRkDBDataObject>& /*new_data*/) {}

  // The host may keep an index for as long as it likes: whoever sets a callback that borrows
  // something sets an empty one before that is gone.
  void SetRowDataCallBack(RkIndexGetRowDataCallBack callback);

  // Raises when there is no callback.
  Ref<IRkDBDataObject> GetRowData(int32_t row_id);

  const RkIndexAccessInfo& AccessInfo() const { return access_info_; }

 protected:
  // The answer to "Meta.Interface.Name".
  virtual std::string_view InterfaceName() const { return "IRkDBIndex"; }

 private:
  RkIndexAccessInfo access_info_;
  RkIndexGetRowDataCallBack get_row_data_callback_;
};

}  // namespace rkdb
