// The kinds of index that a statement can name.

#include <algorithm>
#include <array>

#include "database/index/bit_index.h"
#include "database/index/hash_index.h"
#include "database/index/index.h"
#include "database/index/string_index.h"
#include "database/index/usual_index.h"

namespace rkdb {
namespace {

// Each instantiation is a plain function, so a constant table can point to it. The size check runs
// before the index is handed out, so access information that does not fit raises here.
template <class Index>
Ref<RkIndex> CreateWithAccess(const Ref<IRkPacketStorage>& storage,
                              const RkIndexAccessInfo& access_info) {
  Ref<RkIndex> index = MakeRef<Index>(storage, access_info);
  index->CheckStoredSize();
  return index;
}

struct NamedClass {
  std::string_view kind;
  std::string_view class_name;
  RkIndexClass index_class;
};

// The class name comes from the class itself, so the table cannot disagree with it.
template <class Index>
constexpr NamedClass Named(std::string_view kind) {
  return {kind, Index::kClassName, {CreateWithAccess<Index>}};
}

// A kind that is not listed here is found by neither lookup.
constexpr std::array kIndexClasses = {
    Named<RkBitIndex>("bit"),
    Named<RkStringIndex>("string"),
    Named<RkUsualIndex>("usual"),
    Named<RkHashIndex>("hash"),
};

// The member pointer selects the column to compare, exactly and with regard to case. The result
// points into the constant table and needs no release.
const RkIndexClass* FindBy(std::string_view NamedClass::*key, std::string_view name) {
  const auto* found = std::ranges::find(kIndexClasses, name, key);
  return found == kIndexClasses.end() ? nullptr : &found->index_class;
}

}  // namespace

const RkIndexClass* RkIndex::FindIndexKind(std::string_view kind) {
  return FindBy(&NamedClass::kind, kind);
}

const RkIndexClass* RkIndex::FindIndexClass(std::string_view class_name) {
  return FindBy(&NamedClass::class_name, class_name);
}

}  // namespace rkdb
