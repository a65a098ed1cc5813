#pragma once

#include <cstdint>
#include <string_view>

#include "frame/errors.h"
#include "platform/file.h"
#include "storage/pages/page_errors.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

// Opens a file, raising "RkOpenFile error %d: %s" when the system or another open refuses.
File RkOpenFile(std::string_view file_name, RkOpenMode mode);

// What the mapped and the cached storage share: a file seen as whole pages. A partial page at its
// end does not count.
class FilePageStorage : public Implements<IRkPageStorage> {
 public:
  int32_t GetPageSize() final { return page_size_; }
  bool GetReadOnly() final { return read_only_; }
  int32_t GetPageCount() final { return page_count_; }
  void SetOption(int32_t option, int32_t /*value*/) final {
    RaiseInvalidOption(class_name_, option);
  }

 protected:
  FilePageStorage(std::string_view class_name, std::string_view file_name, RkOpenMode mode,
                  int32_t page_size);

  // Cuts off whatever whole pages the file has beyond the page count.
  void BeforeDestruction() noexcept override;

  int64_t OffsetOf(int64_t page) const { return page * page_size_; }
  static void CheckPageCount(int32_t count);

  void CheckLock(int32_t index, bool for_write) const {
    file_.CheckNotInherited();
    RefuseIfReadOnly(for_write && read_only_);
    RaiseFmtIf(index < 0 || index >= page_count_, "%s: page index out of range(%d)", class_name_,
               index);
  }

  const std::string_view class_name_;
  const bool read_only_;
  const int32_t page_size_;
  File file_;
  int32_t page_count_ = 0;
};

}  // namespace rkdb
