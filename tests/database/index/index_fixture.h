/*
 * Builds the values, arrays and row sets that index tests feed in, and keeps one index together
 * with the storage it lives in. Create makes the index by the word for its kind; SaveAndReload
 * then replaces it with an object read back from its packet, so that a test goes on with what was
 * stored. The fault helper puts a new storage in place at each step, so index_ and storage_ are
 * its last ones afterwards.
 */
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "database/data/array.h"
#include "database/data/value.h"
#include "database/index/index.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/factories.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"

namespace rkdb {

inline Ref<IRkDBDataObject> ValueOf(const Variant& content) {
  const auto value = MakeRef<RkDBValueImpl>(content.Kind() == varString ? dbtString : dbtInteger);
  value->SetValue(content);
  return value;
}

template <class T>
Ref<IRkDBDataObject> ArrayOf(RkDBValueType type, const std::vector<T>& elements) {
  RkDBFieldInfo field;
  field.FieldType = type;
  field.IsArray = true;
  const auto array = MakeRef<RkDBArrayImpl>(field);
  array->SetCount(Count32(elements));
  for (int32_t i = 0; i < array->GetCount(); ++i) array->GetValueItem(i)->SetValue(elements[i]);
  return array;
}

inline Ref<IRkBitArray> SetOf(const RkIntArray& members) {
  Ref<IRkBitArray> set = RkAllocTemporaryBitArray();
  for (const int32_t member : members) set->SetBit(member, true);
  return set;
}

// A callback that notes what it hears, and stops nothing.
inline TPercentCallBack NotingIn(std::vector<int>& reports) {
  return [&reports](uint8_t percent) { return reports.push_back(percent), false; };
}

// One index, on its own in a safe container.
template <class Index>
class IndexTest : public testing::Test {
 protected:
  void Create(std::string_view kind, RkStrArray params = {}) {
    RkIndexAccessInfo access;
    access.IndexName = "Test";
    access.Params = std::move(params);
    const Ref<RkIndex> index = RkIndex::FindIndexKind(kind)->CreateWithAccess(storage_, access);
    index_ = Ref<Index>(&InstanceAs<Index>(index));
  }

  void SaveAndReload() {
    const int32_t id = index_->Save();
    storage_->Commit();
    index_ = nullptr;
    index_ = MakeRef<Index>(storage_, id);
  }

  // Fails each step of `change` in turn, on an index that `prepare` makes in a new container.
  template <class Prepare, class Change>
  void ExpectNoHalfChangeIsCommitted(Prepare prepare, Change change) {
    for (int64_t step = 0;; ++step) {
      const auto pages = MakeRef<FailingPageStorage>();
      storage_ = RkCreatePacketStorage(pages, /*safe=*/true, "");
      prepare();
      SaveAndReload();
      pages->FailAt(step);
      const std::string error = Raised(change);
      // False here means that the change ended before it came to this step, so every earlier step
      // has been tried. The test also wants at least two steps that can fail, numbers 0 and 1, or
      // it would prove little.
      if (!pages->Heal()) {
        EXPECT_GT(step, 1);
        return;
      }
      EXPECT_EQ(error, FailingPageStorage::kMessage) << step;
      // The storage works again by now, so only a refusal that outlasts the failure can make this
      // commit raise.
      EXPECT_THROW(storage_->Commit(), Exception) << step;
    }
  }

  Ref<IRkPacketStorage> storage_ =
      RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), /*safe=*/true, "");
  Ref<Index> index_;
};

}  // namespace rkdb
