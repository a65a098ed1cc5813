#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fulltext/engine/bases/record_base.h"
#include "fulltext/engine/objects/abstract_context.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// A context that is stored as the list of its objects. Every container that holds one of them has
// to be open before the context loads.
class TComplexContextA : public TAbstractComplexContext {
 public:
  using TAbstractComplexContext::TAbstractComplexContext;

  // Gathers all objects in `target`. Root cells are not copied.
  int32_t StoreTo(TAbstractPacketContainer& target) override;

 protected:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

 private:
  std::vector<TQelObject*> PresentObjects() const;

  Ref<VirtualFile> object_list_;  // its ID is the context's
};

// A context with record bases. It is not registered: no stored reference names a context.
class TComplexContextV01 : public TComplexContextA {
 public:
  static constexpr uint8_t kQelClassID = 20;
  static constexpr std::string_view kClassName = "TComplexContextV01";

  using TComplexContextA::TComplexContextA;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }

  // The base of that id, as from `GetObject`, with its name and the layout of `fields`.
  Ref<TAbstractBaseV01> GetBase(std::string_view name, uint8_t object_id, uint8_t container_no,
                                PObjFieldDescrs fields, int32_t expected_size,
                                const TQelClass* base_class = nullptr);

 protected:
  // What `GetBase` makes when it is given no class; null for a plain base.
  const TQelClass* DefaultBaseClass = nullptr;
};

}  // namespace rkdb
