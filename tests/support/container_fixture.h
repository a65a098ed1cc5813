// A container in a real file, of each kind in turn:
//
//   class DataFileTest : public ContainerFixture {};
//   TEST_P(DataFileTest, ...) { ... storage ... Reopen(); ... }
//   INSTANTIATE_TEST_SUITE_P(, DataFileTest, AllContainerKinds(), ContainerKindName);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "storage/factories.h"
#include "storage/pages/cached_page_storage.h"
#include "storage/pages/mapped_page_storage.h"
#include "support/temp_dir.h"

namespace rkdb {

struct ContainerKind {
  bool mapped;
  bool safe;
};

inline auto AllContainerKinds() {
  return testing::Values(
      ContainerKind{.mapped = true, .safe = false}, ContainerKind{.mapped = true, .safe = true},
      ContainerKind{.mapped = false, .safe = false}, ContainerKind{.mapped = false, .safe = true});
}

inline std::string ContainerKindName(const testing::TestParamInfo<ContainerKind>& info) {
  return std::string(info.param.mapped ? "Mapped" : "Cached") +
         (info.param.safe ? "Safe" : "Plain");
}

inline Ref<IRkPageStorage> OpenPageFile(const std::string& path, RkOpenMode mode, bool mapped) {
  if (mapped) return MakeRef<RkPageStorageMapFile>(path, mode, kPageSize);
  return MakeRef<RkPageStorageOnFile>(path, mode, kPageSize);
}

class ContainerFixture : public testing::TestWithParam<ContainerKind> {
 protected:
  Ref<IRkPageStorage> OpenPages(RkOpenMode mode) const {
    return OpenPageFile(path, mode, GetParam().mapped);
  }

  // Closes the container, which commits it, and opens it again. Nothing else may still hold it.
  void Reopen(RkOpenMode mode = omReadWrite) {
    storage = nullptr;
    storage = RkOpenPacketStorage(OpenPages(mode));
  }

  // What would be found if the process were killed now: a copy of the file, opened.
  Ref<IRkPacketStorage> OpenAfterCrash() const {
    const std::string copy = dir.File("crashed");
    WriteWholeFile(copy, ReadWholeFile(path));
    return RkOpenPacketStorage(OpenPageFile(copy, omReadWrite, GetParam().mapped));
  }

  const TempDir dir;
  const std::string path = dir.File("container");
  Ref<IRkPacketStorage> storage = RkCreatePacketStorage(OpenPages(omCreate), GetParam().safe, "");
};

}  // namespace rkdb
