#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace rkdb {

enum VariantKind : uint8_t {
  varEmpty,
  varNull,
  varByte,
  varWord,
  varInteger,
  varInt64,
  varDouble,
  varString,
};

// One value of a field: nothing, null, an integer of one of four widths, a double or a string.
//
// The conversions read "nothing" as 0 or the empty string. They raise `ConversionError` for null,
// for a string that is no number, and for a double that no 64-bit integer comes near.
class Variant {
 public:
  Variant() = default;
  Variant(uint8_t value) : value_(value) {}
  Variant(uint16_t value) : value_(value) {}
  Variant(int32_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(std::string_view value) : value_(std::in_place_type<std::string>, value) {}
  Variant(const char* value) : Variant(std::string_view(value)) {}
  Variant(std::nullptr_t) : value_(nullptr) {}

  // Every other integer type is held in 64 bits.
  template <std::integral T>
  Variant(T value) : value_(static_cast<int64_t>(value)) {}

  static Variant Null() { return nullptr; }

  VariantKind Kind() const { return static_cast<VariantKind>(value_.index()); }
  bool IsEmpty() const { return Kind() == varEmpty; }
  bool IsNull() const { return Kind() == varNull; }

  // The low 32 bits of `ToInt64`.
  int32_t ToInteger() const {
    const int32_t* held = std::get_if<int32_t>(&value_);
    return held ? *held : static_cast<int32_t>(ToInt64());
  }

  // A double is rounded, with halves going to the even neighbour.
  int64_t ToInt64() const;

  double ToDouble() const;

  // A double is printed with up to 15 significant digits.
  std::string ToString() const&;
  std::string ToString() && {
    std::string* held = std::get_if<std::string>(&value_);
    return held ? std::move(*held) : ToString();
  }

  // Equal variants hold the same kind and the same value.
  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  // In the order of `VariantKind`.
  std::variant<std::monostate, std::nullptr_t, uint8_t, uint16_t, int32_t, int64_t, double,
               std::string>
      value_;
};

}  // namespace rkdb
