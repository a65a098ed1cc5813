// Bytes as spans, and the little-endian numbers that stored structures are made of.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rkdb {

static_assert(std::endian::native == std::endian::little, "numbers are stored in memory order");

using ByteView = std::span<const std::byte>;
using ByteSpan = std::span<std::byte>;

// The bytes of one word of a data file.
inline constexpr int32_t kWordSize = sizeof(int32_t);

inline ByteView AsBytes(std::string_view text) { return std::as_bytes(std::span(text)); }
inline ByteSpan AsWritableBytes(std::string& text) {
  return std::as_writable_bytes(std::span(text));
}

inline std::string_view AsChars(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes of a number, or of an array of numbers.
template <class T>
ByteSpan BytesOf(T& value) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
  return std::as_writable_bytes(std::span(&value, 1));
}

// The number at `offset`. The caller has made sure that it lies inside `bytes`.
template <class T>
T LoadLE(ByteView bytes, size_t offset = 0) {
  static_assert(std::is_arithmetic_v<T>);
  T value;
  std::memcpy(&value, bytes.subspan(offset, sizeof value).data(), sizeof value);
  return value;
}

// Writes a number at `offset`. The caller names the width and has made sure that it fits.
template <class T>
void StoreLE(ByteSpan bytes, size_t offset, std::type_identity_t<T> value) {
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(bytes.subspan(offset, sizeof value).data(), &value, sizeof value);
}

template <class T>
void AppendLE(std::string& out, std::type_identity_t<T> value) {
  out.append(AsChars(BytesOf(value)));
}

// Copies all of `source` to the front of `target`. Either may be empty, and they may overlap.
inline void CopyBytes(ByteView source, ByteSpan target) {
  if (!source.empty()) {
    std::memmove(target.first(source.size()).data(), source.data(), source.size());
  }
}

inline void FillBytes(ByteSpan target, uint8_t value) {
  if (!target.empty()) std::memset(target.data(), value, target.size());
}

// Raises the `StreamError` "Stream read error".
[[noreturn]] void RaiseStreamReadError();

// Takes values off the front of borrowed bytes that nobody has vouched for. Asking for more than
// remains raises "Stream read error".
class ByteCursor {
 public:
  explicit ByteCursor(ByteView bytes) : rest_(bytes) {}

  size_t Remaining() const { return rest_.size(); }
  bool AtEnd() const { return rest_.empty(); }

  ByteView Take(size_t count) {
    if (count > rest_.size()) RaiseStreamReadError();
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  template <class T>
  T Read() {
    return LoadLE<T>(Take(sizeof(T)));
  }

 private:
  ByteView rest_;
};

}  // namespace rkdb
