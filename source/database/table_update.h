// Table updates: the difference between the rows of two tables, as one byte string.
#pragma once

#include <rkdb/table.h>

#include <string>
#include <string_view>

namespace rkdb {

// Works on the library's own tables; any other raises `InvalidCastError`.
class RkDBDataUtils_impl final : public Implements<IRkDBDataUtils> {
 public:
  std::string MakeUpdate(const Ref<IRkDBReadOnlyTable>& old_table,
                         const Ref<IRkDBReadOnlyTable>& new_table) override;
  void ApplyUpdate(const Ref<IRkDBTable>& table, std::string_view update) override;
};

}  // namespace rkdb
