// Where the older engine's sorts keep what does not fit their buffer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_stream.h"
#include "platform/stream.h"
#include "sort/external_sort.h"

namespace rkdb {

// A stream in a new file that is gone when the stream is. Asserts that it can be made.
class TTempFileStream final : public TFileStream {
 public:
  explicit TTempFileStream(std::string_view name);

  std::string_view ClassName() const override { return "TTempFileStream"; }
};

// The folder for temporary streams, with its final separator. While it is empty, as it is after
// loading, they are kept in memory.
std::string TempStreamFolder();
void SetTempStreamFolder(std::string_view folder);

// A memory stream, or a new file in that folder whose name holds `tag`.
std::unique_ptr<TStream> CreateTempStream(std::string_view tag, bool delete_on_close);

// The external sort on temporary streams.
std::unique_ptr<TWin32Sort> NewQelSort(SortKey key1, SortKey key2 = {});

}  // namespace rkdb
