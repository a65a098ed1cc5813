#pragma once

#include <rkdb/data_objects.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "database/data/data_object.h"
#include "database/data/schema.h"

namespace rkdb {

class ValueBlock;

// One scalar: `MakeRef<RkDBValueImpl>(type)`. A value of an unknown type holds nothing.
class RkDBValueImpl final : public RkDBDataObject<IRkDBValue, dkValue> {
 public:
  // Raises for `dbtGroup`. A value that lies in a `block` lives and dies with it.
  explicit RkDBValueImpl(RkDBValueType type, ValueBlock* block = nullptr)
      : type_(HeldType(type)), block_(block) {
    RaiseIf(type == dbtGroup, "Invalid value type");
  }

  void AddRef() noexcept override;
  void Release() noexcept override;

  RkDBValueType GetValueType() override { return type_; }
  Variant GetValue() override;
  void SetValue(const Variant& value) override;
  std::string AsText() override;

  // The content without conversions, for the row format. A number is the low bits of `Bits`, as
  // many as its type has.
  uint64_t Bits() const { return bits_; }
  void SetBits(uint64_t bits) { bits_ = bits; }
  std::string_view Text() const { return text_; }
  void SetText(std::string_view text) { text_ = std::string(text); }

 private:
  RkDBValueType type_;
  ValueBlock* block_;
  uint64_t bits_ = 0;
  std::string text_;
};

// The values of one group in a single allocation, since making them one by one would cost more
// than reading the row. A reference to any of them counts for the block, which knows nothing of
// the group: a value outlives its group, and keeps neither it nor the schema alive.
class ValueBlock final : public CountedObject {
 public:
  // One value for each field. That of an array or group field is never used.
  static Ref<ValueBlock> Create(std::span<const RkDBFieldInfoInternal> fields);

  RkDBValueImpl& operator[](size_t index) const { return values_[index]; }

 private:
  explicit ValueBlock(std::span<RkDBValueImpl> values) noexcept : values_(values) {}
  ~ValueBlock() override;

  std::span<RkDBValueImpl> values_;  // they lie right behind this object
};

}  // namespace rkdb
