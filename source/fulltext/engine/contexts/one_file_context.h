#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fulltext/engine/container/container_file.h"
#include "fulltext/engine/contexts/complex_context.h"
#include "words/charset.h"

namespace rkdb {

// A context in container files, which keeps the character set that it was created with.
class TOneFileContextV01 : public TComplexContextV01 {
 public:
  static constexpr std::string_view kClassName = "TOneFileContextV01";
  static constexpr uint8_t kSettingsRoot = 251;

  using TComplexContextV01::TComplexContextV01;

  std::string_view ClassName() const override { return kClassName; }

  // The container stays open for as long as the context lives.
  Ref<TAbstractPacketContainer> OpenContainer(uint8_t number, const std::string& file_name,
                                              int32_t mode) override;

  // Whether the context has attached a temporary container. This one never does.
  virtual bool OpenTempContainer(std::string_view /*name*/, const Ref<IInterface>& /*storage*/) {
    return false;
  }

  // The stored settings. When there are none, `defaults`, which a writable context then stores.
  RkCharset LoadSettings(const RkCharset& defaults);
};

// Opens the context that a root cell of `container` names, or a new one when that is 0.
template <class Context>
Ref<Context> OpenContextIn(const Ref<TAbstractPacketContainer>& container, uint8_t root_slot = 0) {
  return MakeRef<Context>(uint8_t{0}, container, container->GetRoot(root_slot), root_slot);
}

// The same for a database of one file, which is opened as container 1 of a new table.
template <class Context>
Ref<Context> OpenContextFile(const std::string& file_name, int32_t mode) {
  return OpenContextIn<Context>(OpenContainerFile(1, MakeRef<TContainerTable>(), file_name, mode));
}

}  // namespace rkdb
