// Values to a flat byte string and back. A string is its length as a compact integer and then its
// bytes; a string array is its count and then its strings.
#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frame/conversions.h"
#include "platform/bytes.h"
#include "platform/stream.h"

namespace rkdb {

void StreamWriteCompactInt(TStream& stream, uint32_t value);
uint32_t StreamReadCompactInt(TStream& stream);

// A memory stream whose block grows and shrinks in steps of 8192 bytes.
class RkMemoryStream2 final : public TMemoryStream {
 public:
  std::string_view ClassName() const override { return "RkMemoryStream2"; }

 private:
  size_t CapacityFor(size_t size) const override;
};

// A stream that a reader or a writer works on.
class IRkStreamHandler : public virtual IInterface {
 public:
  // The whole content. Raises unless the stream's class is exactly `TMemoryStream`.
  virtual std::string GetDataString() = 0;
  virtual TStream& GetStream() = 0;
};

class IRkStreamWriter : public virtual IRkStreamHandler {
 public:
  virtual void WriteBuffer(ByteView data) = 0;
  virtual void WriteByte(uint8_t value) = 0;
  virtual void WriteInteger(int32_t value) = 0;
  virtual void WriteCompactInt(uint32_t value) = 0;
  virtual void WriteString(std::string_view text) = 0;
  virtual void WriteStrArray(const RkStrArray& array) = 0;
};

// Reading beyond the end raises "Stream read error", before anything is allocated for the value.
class IRkStreamReader : public virtual IRkStreamHandler {
 public:
  virtual void ReadBuffer(ByteSpan buffer) = 0;
  virtual uint8_t ReadByte() = 0;
  virtual int32_t ReadInteger() = 0;
  virtual uint32_t ReadCompactInt() = 0;
  virtual std::string ReadString() = 0;
  virtual std::string ReadChars(int32_t count) = 0;
  virtual RkStrArray ReadStrArray() = 0;
  virtual bool Eof() = 0;
};

class RkStreamHandler : public CountedObject, public virtual IRkStreamHandler {
 public:
  // Owns `stream`, or a new memory stream when given none.
  explicit RkStreamHandler(std::unique_ptr<TStream> stream = nullptr);

  // Borrows `stream`, which must outlive the handler.
  explicit RkStreamHandler(TStream& stream) : stream_(stream) {}

  std::string GetDataString() override;
  TStream& GetStream() final { return stream_; }

 private:
  std::unique_ptr<TStream> owned_stream_;
  TStream& stream_;
};

class RkStreamWriter final : public RkStreamHandler, public IRkStreamWriter {
 public:
  void WriteBuffer(ByteView data) override;
  void WriteByte(uint8_t value) override;
  void WriteInteger(int32_t value) override;
  void WriteCompactInt(uint32_t value) override;
  void WriteString(std::string_view text) override;
  void WriteStrArray(const RkStrArray& array) override;
};

class RkStreamReader final : public RkStreamHandler, public IRkStreamReader {
 public:
  // Reads from its own copy of `data`.
  explicit RkStreamReader(std::string_view data);

  void ReadBuffer(ByteSpan buffer) override;
  uint8_t ReadByte() override;
  int32_t ReadInteger() override;
  uint32_t ReadCompactInt() override;
  std::string ReadString() override;
  std::string ReadChars(int32_t count) override;
  RkStrArray ReadStrArray() override;
  bool Eof() override;
};

}  // namespace rkdb
