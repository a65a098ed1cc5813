#include "database/data/element_budget.h"

#include <vector>

#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr size_t kFreeNodes = 1 << 18;
constexpr size_t kNodesPerByte = 8;

// An array has its own copy of its field's names. This many of their characters count as a node.
constexpr size_t kCharactersPerNode = 128;

// What a new group is made of. The nested schemas wait on the heap, however deep they go.
size_t NodeCount(const RkPersistStructInfo& schema) {
  size_t nodes = 0;
  std::vector<const RkPersistStructInfo*> nested_groups;
  for (const RkPersistStructInfo* next = &schema; next;) {
    ++nodes;
    for (const auto& [info, nested] : next->Fields()) {
      if (KindOf(info) == dkGroup) {
        nested_groups.push_back(nested.Get());
      } else {
        ++nodes;
      }
      if (info.IsArray) nodes += (info.Name.size() + info.LinkTable.size()) / kCharactersPerNode;
    }
    next = nested_groups.empty() ? nullptr : nested_groups.back();
    if (next) nested_groups.pop_back();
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
