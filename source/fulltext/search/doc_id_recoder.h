#pragma once

#include <cstdint>
#include <string_view>

#include "fulltext/engine/objects/qel_object.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// A part of every stored text index: two files and a number, which the library keeps and copies
// but does not interpret.
class TDocIdRecoder final : public TQelObject {
 public:
  static constexpr uint8_t kQelClassID = 78;
  static constexpr std::string_view kClassName = "TDocIdRecoder";

  using TQelObject::TQelObject;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override { first_file_ = second_file_ = nullptr; }

  Ref<VirtualFile> first_file_;
  Ref<VirtualFile> second_file_;
  int32_t number_ = 0;
};

}  // namespace rkdb
