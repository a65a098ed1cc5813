#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fulltext/engine/objects/qel_object.h"
#include "platform/bytes.h"
#include "storage/objects/data_file.h"

namespace rkdb {

// A data file as an object of the older engine: bytes by position, or 32-bit words by index.
// Whatever was never written reads as zero. A negative position, count or index raises.
class VirtualFile : public TQelObject {
 public:
  static constexpr uint8_t kQelClassID = 52;
  static constexpr std::string_view kClassName = "_VirtualFile";

  using TQelObject::TQelObject;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  // The wrapped file. It is a part of this object, and refuses changes once that is gone.
  const Ref<RkPersistDataFile>& Data() const { return data_; }

  int32_t GetSize() const { return data_->Size(); }

  // Only shrinks.
  void SetSize(int32_t new_size) { data_->Truncate(new_size); }

  void Read(int32_t position, ByteSpan buffer) const;
  void Write(int32_t position, ByteView data);

  // The content of a file that was written from end to end. Raises on one with holes, whose size
  // nothing vouches for.
  std::string ReadAll() const;

  void Insert(int32_t position, ByteView data);

  // Moves all from `position` on up by `count` bytes. The room keeps its old content.
  void MakeRoom(int32_t position, int32_t count);

  // Removes the bytes that the file has of that range.
  virtual void DeleteRange(int32_t position, int32_t count);

  // 0 unless the whole word is in the file.
  int32_t ReadInt(int32_t index) const;
  void WriteInt(int32_t index, int32_t value) { data_->SetLong(index, value); }
  int32_t IntCount() const { return GetSize() / kWordSize; }

  void ForEachNonZeroInt(const std::function<void(int32_t, int32_t)>& visit) const {
    data_->ForEachNonZeroLong(visit);
  }

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;

  void MoveBytes(int32_t from, int32_t to, int32_t count);

  Ref<RkPersistDataFile> data_;
};

}  // namespace rkdb
