#include "storage/pages/file_page_storage.h"

#include "frame/log.h"
#include "platform/process.h"

namespace rkdb {
namespace {

// With pages of the usual size this is 32 GiB, far more than the largest container needs.
constexpr int32_t kMaxFilePages = 1 << 22;

}  // namespace

File RkOpenFile(std::string_view file_name, RkOpenMode mode) {
  RaiseIf(mode > omTemporary, "RkOpenFile: invalid open mode");
  try {
    return File(file_name, mode);
  } catch (const OSError& error) {
    RaiseFmt("RkOpenFile error %d: %s", error.Code(), SystemErrorMessage(error.Code()));
  }
}

FilePageStorage::FilePageStorage(std::string_view class_name, std::string_view file_name,
                                 RkOpenMode mode, int32_t page_size)
    : class_name_(class_name),
      read_only_(mode == omReadOnly),
      page_size_(CheckedPageSize(page_size)),
      file_(RkOpenFile(file_name, mode)) {
  const int64_t count = file_.Size() / page_size;
  RaiseFmtIf(count > kMaxFilePages, "%s: file is too large (%d pages)", class_name, count);
  page_count_ = static_cast<int32_t>(count);
}

void FilePageStorage::BeforeDestruction() noexcept {
  RunOrLog("Closing a page storage", [this] {
    if (!read_only_ && file_.Size() / page_size_ > page_count_) {
      file_.SetSize(OffsetOf(page_count_));
    }
  });
}

void FilePageStorage::CheckPageCount(int32_t count) { CheckRange(count, 0, kMaxFilePages); }

}  // namespace rkdb
