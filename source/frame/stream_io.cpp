/*
 * Writes and reads values on a TStream as bare bytes without type marks, so a reader must ask for
 * the same kinds of value in the order in which they were written. Compact integers go through the
 * shared codec, by way of a string when writing and of StreamSource when reading. Lengths and
 * counts that come from the data are compared with what remains before memory is set aside for
 * them.
 */
#include "frame/stream_io.h"

#include <typeinfo>
#include <utility>

#include "frame/compact_int.h"
#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr size_t kCapacityStep = 8192;

// Gives a TStream the `Read` that ReadCompactInt expects, so that decoding takes no more bytes
// from the stream than the value occupies.
struct StreamSource {
  template <class T>
  T Read() {
    T value;
    stream.ReadBuffer(BytesOf(value));
    return value;
  }

  TStream& stream;
};

}  // namespace

void StreamWriteCompactInt(TStream& stream, uint32_t value) {
  std::string encoded;
  // 300, for example, becomes the two bytes AC 02.
  AppendCompactInt(encoded, value);
  stream.WriteBuffer(AsBytes(encoded));
}

uint32_t StreamReadCompactInt(TStream& stream) {
  StreamSource source{stream};
  return ReadCompactInt(source);
}

size_t RkMemoryStream2::CapacityFor(size_t size) const {
  // Rounds up to a whole step: 0 stays 0, 1 gives 8192 and 8193 gives 16384.
  return (size + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
}

// `owned_stream_` is declared before `stream_` and so is set first; the reference is bound to what
// it holds.
RkStreamHandler::RkStreamHandler(std::unique_ptr<TStream> stream)
    : owned_stream_(stream ? std::move(stream) : std::make_unique<TMemoryStream>()),
      stream_(*owned_stream_) {}

std::string RkStreamHandler::GetDataString() {
  // Compares the exact class, so even the derived RkMemoryStream2 is refused.
  if (typeid(stream_) != typeid(TMemoryStream)) {
    RaiseMsg("Unsupported: " + std::string(stream_.ClassName()));
  }
  return std::string(AsChars(static_cast<TMemoryStream&>(stream_).Content()));
}

void RkStreamWriter::WriteBuffer(ByteView data) { GetStream().WriteBuffer(data); }

void RkStreamWriter::WriteByte(uint8_t value) { WriteBuffer(BytesOf(value)); }

void RkStreamWriter::WriteInteger(int32_t value) { WriteBuffer(BytesOf(value)); }

void RkStreamWriter::WriteCompactInt(uint32_t value) { StreamWriteCompactInt(GetStream(), value); }

void RkStreamWriter::WriteString(std::string_view text) {
  // AppendCompactInt would drop the upper bits of a longer length, and everything after it would
  // be misread.
  RaiseIf(text.size() > kMaxCompactInt, "String is too long for a stream");
  WriteCompactInt(static_cast<uint32_t>(text.size()));
  WriteBuffer(AsBytes(text));
}

void RkStreamWriter::WriteStrArray(const RkStrArray& array) {
  WriteCompactInt(static_cast<uint32_t>(array.size()));
  for (const std::string& text : array) WriteString(text);
}

RkStreamReader::RkStreamReader(std::string_view data) {
  GetStream().WriteBuffer(AsBytes(data));
  // Writing left the position at the end of the data.
  GetStream().SetPosition(0);
}

void RkStreamReader::ReadBuffer(ByteSpan buffer) { GetStream().ReadBuffer(buffer); }

uint8_t RkStreamReader::ReadByte() { return StreamSource{GetStream()}.Read<uint8_t>(); }

int32_t RkStreamReader::ReadInteger() { return StreamSource{GetStream()}.Read<int32_t>(); }

uint32_t RkStreamReader::ReadCompactInt() { return StreamReadCompactInt(GetStream()); }

std::string RkStreamReader::ReadString() {
  // A compact integer has at most 30 bits, so the cast cannot make it negative.
  return ReadChars(static_cast<int32_t>(ReadCompactInt()));
}

std::string RkStreamReader::ReadChars(int32_t count) {
  if (count < 0 || std::cmp_greater(count, GetStream().Remaining())) RaiseStreamReadError();
  std::string text(static_cast<size_t>(count), '\0');
  ReadBuffer(AsWritableBytes(text));
  return text;
}

RkStrArray RkStreamReader::ReadStrArray() {
  const uint32_t count = ReadCompactInt();
  // Each string takes at least one byte, for its length, so a valid count cannot exceed the bytes
  // left: with 5 left, a count of 6 raises before the array is allocated.
  if (count > GetStream().Remaining()) RaiseStreamReadError();
  RkStrArray array(count);
  for (std::string& text : array) text = ReadString();
  return array;
}

bool RkStreamReader::Eof() { return GetStream().Remaining() == 0; }

}  // namespace rkdb
