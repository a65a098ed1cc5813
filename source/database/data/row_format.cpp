#include "database/data/row_format.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "database/data/element_budget.h"
#include "database/data/host_data.h"
#include "database/data/row_walk.h"
#include "frame/compact_int.h"

namespace rkdb {
namespace {

constexpr uint8_t kTypeCodeMask = 0x7F;
constexpr size_t kUsualRowSize = 128;

int TypeCode(RkDBValueImpl& value) { return value.GetValueType() & kTypeCodeMask; }

class Packer : public RowVisitor {
 public:
  template <class Node>
  static std::string Pack(Node& node) {
    Packer packer;
    if constexpr (std::is_same_v<Node, RkDBValueImpl>) {
      packer.Value(node);
    } else {
      WalkRow(node, packer);
    }
    packer.budget_.CheckFor(packer.out_.size());  // or it could not be read back
    return std::move(packer.out_);
  }

  [[gnu::always_inline]] void Value(RkDBValueImpl& value) {
    switch (TypeCode(value)) {
      case dbtByte:
        return AppendLE<uint8_t>(out_, value.Bits());
      case dbtWord:
        return AppendLE<uint16_t>(out_, value.Bits());
      case dbtInteger:
        return AppendLE<uint32_t>(out_, value.Bits());
      case dbtInt30:
        return AppendCompactInt(out_, value.Bits());
      case dbtInt64:
      case dbtDouble:
        return AppendLE<uint64_t>(out_, value.Bits());
      case dbtString:
        return AppendCompactString(out_, value.Text());
    }
  }

  int32_t OpenArray(RkDBArrayImpl& array) {
    AppendCompactInt(out_, array.GetCount());
    if (array.ElementSchema()) budget_.Spend(*array.ElementSchema(), array.GetCount());
    return array.GetCount();
  }

 private:
  Packer() { out_.reserve(kUsualRowSize); }

  std::string out_;
  ElementBudget budget_;
};

class Unpacker : public RowVisitor {
 public:
  explicit Unpacker(ByteView bytes) : source_(bytes), size_(bytes.size()), elements_left_(size_) {}

  bool AtEnd() const { return source_.AtEnd(); }

  void Value(RkDBValueImpl& value) { UnpackValue(source_, value); }

  int32_t OpenArray(RkDBArrayImpl& array) {
    const auto count = static_cast<int32_t>(ReadCompactInt(source_));
    if (std::cmp_greater(count, std::min(source_.Remaining(), elements_left_))) {
      RaiseStreamReadError();
    }
    elements_left_ -= count;
    if (array.ElementSchema()) {
      budget_.Spend(*array.ElementSchema(), count);
      budget_.CheckFor(size_);
    }
    array.SetCount(0);
    return count;
  }

  // Each element is made as its bytes are reached.
  void Element(RkDBArrayImpl& array, int32_t index) { array.SetCount(index + 1); }

 private:
  ByteCursor source_;
  size_t size_;
  ElementBudget budget_;

  // Each element of an array has a byte of its own, unless it is a group without fields. Those are
  // held to the same bound, or a few bytes could ask for any number of them.
  size_t elements_left_;
};

}  // namespace

std::string PackData(const Ref<IRkDBDataObject>& data) {
  switch (Present(data).GetKind()) {
    case dkValue:
      return Packer::Pack(*OwnValue(data->AsValue()));
    case dkArray:
      return Packer::Pack(*OwnArray(data->AsArray()));
    case dkGroup:
      return Packer::Pack(*OwnGroup(data->AsGroup()));
  }
  RaiseMsg("Invalid operation");
}

std::string PackRow(const Ref<IRkDBGroup>& group, RkPersistStructInfo& schema) {
  const Ref<RkDBGroupImpl> row = OwnGroup(group);
  if (!row->Schema().HasLayoutOf(schema)) {
    RaiseFmt("The group does not have the layout of table \"%s\"", schema.GetName());
  }
  return Packer::Pack(*row);
}

void UnpackGroup(ByteView bytes, RkDBGroupImpl& group) {
  Unpacker unpacker(bytes);
  WalkRow(group, unpacker);
  RaiseIf(!unpacker.AtEnd(), "BinaryRecUnpack: invalid data size was readed from stream");
}

void UnpackValue(ByteCursor& source, RkDBValueImpl& value) {
  switch (TypeCode(value)) {
    case dbtByte:
      return value.SetBits(source.Read<uint8_t>());
    case dbtWord:
      return value.SetBits(source.Read<uint16_t>());
    case dbtInteger:
      return value.SetBits(source.Read<uint32_t>());
    case dbtInt30:
      return value.SetBits(ReadCompactInt(source));
    case dbtInt64:
    case dbtDouble:
      return value.SetBits(source.Read<uint64_t>());
    case dbtString:
      return value.SetText(ReadCompactString(source));
  }
}

}  // namespace rkdb
