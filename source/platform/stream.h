#pragma once

#include <cstddef>
#include <string_view>

#include "platform/bytes.h"

namespace rkdb {

// Bytes that are read and written at a moving position.
class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  virtual std::string_view ClassName() const = 0;

  // Each returns how many bytes it moved, which may be fewer than asked for.
  virtual size_t Read(ByteSpan buffer) = 0;
  virtual size_t Write(ByteView data) = 0;

  virtual size_t Size() const = 0;
  virtual void SetSize(size_t size) = 0;

  // The position may lie beyond the end; a write there leaves a gap of zeros.
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }
  size_t Remaining() const { return position_ < Size() ? Size() - position_ : 0; }

  // All of the bytes, or a `StreamError`.
  void ReadBuffer(ByteSpan buffer);
  void WriteBuffer(ByteView data);

 private:
  size_t position_ = 0;
};

// A stream in one block of the module's heap.
class TMemoryStream : public TStream {
 public:
  ~TMemoryStream() override;

  std::string_view ClassName() const override { return "TMemoryStream"; }
  size_t Read(ByteSpan buffer) override;
  size_t Write(ByteView data) override;
  size_t Size() const override { return size_; }
  void SetSize(size_t size) override;

  // The whole content, valid until the next change.
  ByteView Content() const { return {block_, size_}; }
  size_t Capacity() const { return capacity_; }

 protected:
  // The capacity that the block should have for a content of `size` bytes.
  virtual size_t CapacityFor(size_t size) const;

 private:
  void SetCapacity(size_t capacity);

  std::byte* block_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace rkdb
