#pragma once

#include <rkdb/indexes.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "database/index/index.h"
#include "database/root_object.h"

namespace rkdb {

// The indexes of one database. They are stored beside the database object, not within it.
class RkPersistDatabaseIndexes final : public RkPersistRoot, public IRkDBIndexCollection {
 public:
  static constexpr uint8_t kClassID = 31;
  static constexpr std::string_view kClassName = "RkPersistDatabaseIndexes";

  using RkPersistRoot::RkPersistRoot;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;

  int32_t GetCount() override { return Count32(items_); }
  Ref<IRkDBIndex> GetIndex(int32_t index) override;
  Ref<IRkDBIndex> GetIndexByName(std::string_view name) override { return Ref(FindIndex(name)); }
  Ref<IRkDBBitIndex> GetBitIndex(std::string_view name) override;
  Ref<IRkDBManualBitIndex> GetManualBitIndex(std::string_view name) override;
  Ref<IRkDBUsualIndex> GetUsualIndex(std::string_view name) override;
  Ref<IRkDBHashIndex> GetHashIndex(std::string_view name) override;
  Ref<IRkDBStringIndex> GetStringIndex(std::string_view name) override;

  std::span<const Ref<RkIndex>> Items() const { return items_; }

  // The index called exactly `name`; null when there is none.
  RkIndex* FindIndex(std::string_view name) const;

  // A new, empty index that nothing feeds yet. When it is refused, the collection stays as it was.
  Ref<RkIndex> AddIndex(const RkIndexClass& index_class, const RkIndexAccessInfo& access_info);

  // Takes back `AddIndex`.
  void RemoveIndex(const Ref<RkIndex>& index);

  // Saves the changes without committing them.
  void Flush() { SaveToRoot(); }

 private:
  void BeforeDestruction() noexcept override;

  std::vector<Ref<RkIndex>> items_;
};

}  // namespace rkdb
