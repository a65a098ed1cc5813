#include "database/data/element_budget.h"

#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr size_t kFreeNodes = 1 << 18;
constexpr size_t kNodesPerByte = 8;

// An array has its own copy of its field's names. This many of their characters count as a node.
constexpr size_t kCharactersPerNode = 128;

// What a new group is made of.
size_t NodeCount(const RkPersistStructInfo& schema) {
  size_t nodes = 1;
  for (const auto& [info, nested] : schema.Fields()) {
    nodes += KindOf(info) == dkGroup ? NodeCount(*nested) : 1;
    if (info.IsArray) nodes += (info.Name.size() + info.LinkTable.size()) / kCharactersPerNode;
  }
  return nodes;
}

}  // namespace

void ElementBudget::Spend(const RkPersistStructInfo& element_schema, int32_t count) {
  if (count != 0) nodes_ += count * NodeCount(element_schema);
}

void ElementBudget::CheckFor(size_t bytes) const {
  RaiseIf(nodes_ > kFreeNodes + kNodesPerByte * bytes,
          "The arrays of the row have too many fields for its size");
}

}  // namespace rkdb
