#pragma once

#include <string_view>

#include "platform/file.h"
#include "platform/stream.h"

namespace rkdb {

// A stream in a file. A read or write that the system refuses moves no bytes.
class TFileStream : public TStream {
 public:
  TFileStream(std::string_view name, RkOpenMode mode) : file_(name, mode) {}

  std::string_view ClassName() const override { return "TFileStream"; }
  size_t Read(ByteSpan buffer) override;
  size_t Write(ByteView data) override;
  size_t Size() const override { return static_cast<size_t>(file_.Size()); }
  void SetSize(size_t size) override { file_.SetSize(static_cast<int64_t>(size)); }

 private:
  File file_;
};

}  // namespace rkdb
