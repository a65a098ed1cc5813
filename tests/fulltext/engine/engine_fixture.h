// A numbered container of the older engine in a real file.
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fulltext/engine/objects/qel_registry.h"
#include "fulltext/engine/objects/temp_container.h"
#include "storage/factories.h"
#include "support/expectations.h"
#include "support/temp_dir.h"

namespace rkdb {

template <class Numbers>
std::vector<int32_t> Listed(const Numbers& numbers) {
  // Iterators do not convert to int32_t, so the braces select the range constructor and the order
  // is kept.
  return {numbers.begin(), numbers.end()};
}

class EngineFixture : public testing::Test {
 protected:
  static constexpr uint8_t kContainerNo = 3;

  EngineFixture() { StartNewFile(); }

  ~EngineFixture() override {
    // Members of derived fixtures are destroyed by now, so the temporary packets they used must
    // have been given back.
    EXPECT_EQ(TempContainer()->Storage()->GetPacketCount(), temp_packets_before_);
  }

  // With id 0 the object starts out new; another id loads what is stored under it.
  template <class T>
  Ref<T> Make(uint8_t object_id = 0, int32_t id = 0) {
    return MakeRef<T>(object_id, container, id);
  }

  // Saves the object, closes the file and opens both again.
  template <class T>
  void Reopen(Ref<T>& object, RkOpenMode mode = omReadWrite) {
    // Taken while the object still exists. Object and container must both be released before the
    // file is opened again.
    const TQelObjectRef ref = MakeObjectRef(*object);
    object = nullptr;
    container = nullptr;
    Use(RkOpenPacketStorage(RkOpenPageStorage(Path(), mode, kPageSize)));
    // The reference is resolved through the table, so the new container has to be in place. An
    // object of another class makes the cast throw.
    object = Ref(&dynamic_cast<T&>(*ResolveObjectRef(table, ref)));
  }

  // Goes on with a copy in a new file. Discarding the object must leave the old file empty.
  template <class T>
  void MoveToNewFile(Ref<T>& object) {
    // Keeps the old storage reachable for the final count, after container has moved to the new
    // file.
    const Ref<IRkPacketStorage> old_storage = container->Storage();
    StartNewFile();
    const Ref<T> copy = Make<T>(object->ObjectId(), object->StoreTo(*container));
    // The caller's variable receives the copy, and the old object goes to QelDiscard.
    QelDiscard(std::exchange(object, copy));
    EXPECT_EQ(old_storage->GetPacketCount(), 0);
  }

  int32_t PacketCount() const { return container->Storage()->GetPacketCount(); }
  std::string Packet(int32_t id) const {
    std::string bytes(kPageSize, '\0');
    bytes.resize(container->ReadPacket(id, AsWritableBytes(bytes)));
    return bytes;
  }

  // Yields 0 to limit - 1, so limit must not be 0.
  int32_t Below(size_t limit) { return static_cast<int32_t>(random_() % limit); }

  // Declared first and so destroyed last, after the container that has a file in it.
  const TempDir dir;
  const Ref<TContainerTable> table = MakeRef<TContainerTable>();
  Ref<TAbstractPacketContainer> container;

 private:
  std::string Path() const { return dir.File(std::to_string(file_number_)); }

  void StartNewFile() {
    ++file_number_;
    Use(RkCreatePacketStorage(RkOpenPageStorage(Path(), omCreate, kPageSize), false, ""));
  }

  void Use(const Ref<IRkPacketStorage>& storage) {
    container = MakeRef<TAbstractPacketContainer>(kContainerNo, table, storage);
  }

  std::mt19937 random_{7};
  int file_number_ = 0;
  const int32_t temp_packets_before_ = TempContainer()->Storage()->GetPacketCount();
};

}  // namespace rkdb
