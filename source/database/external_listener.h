#pragma once

#include <rkdb/callbacks.h>
#include <rkdb/table.h>

#include <cstdint>

namespace rkdb {

// Feeds an EXTERNAL index: hears of whole rows, and passes on the values that the host's callback
// computes from them, the old one first. Each call of the callback gets a copy of its row.
class RkExternalCallbackListener final : public Implements<IRkDBDataListener> {
 public:
  RkExternalCallbackListener(Ref<IRkDBClientCallback> callback, Ref<IRkDBDataListener> target,
                             RkDBValueType value_type, bool is_array);

  void OnChange(int32_t row_id, int64_t change_count, const Ref<IRkDBDataObject>& old_data,
                const Ref<IRkDBDataObject>& new_data) override;

 private:
  // Null for no row.
  Ref<IRkDBDataObject> ValueOf(const Ref<IRkDBDataObject>& row) const;

  RkDBFieldInfo field_info_;  // only the type and the array flag are set
  Ref<IRkDBClientCallback> callback_;
  Ref<IRkDBDataListener> target_;
};

}  // namespace rkdb
