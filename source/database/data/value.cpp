/*
 * Keeps one scalar as 64 raw bits or as text, by its type, and builds the values of a whole group
 * behind a single counted block. GetValue and SetValue convert between the raw content and a
 * Variant. A value that lies in a block passes its reference counts on to that block, so all of
 * them share one lifetime.
 */
#include "database/data/value.h"

#include <bit>
#include <memory>
#include <new>

#include "frame/compact_int.h"
#include "frame/log.h"

namespace rkdb {

void RkDBValueImpl::AddRef() noexcept { block_ ? block_->AddRef() : CountedObject::AddRef(); }

void RkDBValueImpl::Release() noexcept { block_ ? block_->Release() : CountedObject::Release(); }

Variant RkDBValueImpl::GetValue() {
  switch (type_) {
    case dbtByte:
      return static_cast<uint8_t>(bits_);
    case dbtWord:
      return static_cast<uint16_t>(bits_);
    case dbtInteger:
      return static_cast<int32_t>(bits_);
    case dbtInt30:
      // The mask cuts off the high bits, among them the copies of the sign that SetBits stored for
      // a negative number.
      return static_cast<int32_t>(bits_ & kMaxCompactInt);
    case dbtInt64:
      return static_cast<int64_t>(bits_);
    case dbtDouble:
      return std::bit_cast<double>(bits_);
    case dbtString:
      return Text();
    default:
      DebugBreakSafe();
      return {};
  }
}

void RkDBValueImpl::SetValue(const Variant& value) {
  switch (type_) {
    case dbtByte:
    case dbtWord:
    case dbtInteger:
    case dbtInt30:
      // Nothing is cut here: the number is widened to 64 bits, and GetValue narrows it to the
      // type. So 300 set in a dbtByte reads back as 44, and -1 as 255.
      return SetBits(value.ToInteger());
    case dbtInt64:
      return SetBits(value.ToInt64());
    case dbtDouble:
      return SetBits(std::bit_cast<uint64_t>(value.ToDouble()));
    case dbtString:
      text_ = value.ToString();
      return;
    default:
      DebugBreakSafe();
  }
}

std::string RkDBValueImpl::AsText() {
  return type_ == dbtString ? '\'' + text_ + '\'' : GetValue().ToString();
}

Ref<ValueBlock> ValueBlock::Create(std::span<const RkDBFieldInfoInternal> fields) {
  // The values start at `block + 1`. The size of a type is a multiple of its alignment, so that
  // address suits them as long as the block is aligned at least as strictly.
  static_assert(alignof(ValueBlock) >= alignof(RkDBValueImpl));
  auto* block = static_cast<ValueBlock*>(operator new(sizeof(ValueBlock) +
                                                      fields.size() * sizeof(RkDBValueImpl)));
  auto* values = reinterpret_cast<RkDBValueImpl*>(block + 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    const RkDBValueType type = fields[i].Info.FieldType;
    // The constructor of a value raises for dbtGroup, so a group field gets a byte as filler. That
    // keeps the index of each value equal to that of its field.
    std::construct_at(values + i, type == dbtGroup ? dbtByte : type, block);
  }
  return Ref<ValueBlock>::Adopt(::new (block) ValueBlock({values, fields.size()}));
}

ValueBlock::~ValueBlock() { std::ranges::destroy(values_); }

}  // namespace rkdb
