#pragma once

#include <cstdint>
#include <string>

#include "storage/objects/persist_action.h"

namespace rkdb {

// The action on an object's start packet: numbers as they are, a string as a 32-bit length and its
// bytes, a child as its ID. Members beyond the end of a shorter, older packet load as defaults.
class RkPersistAction_Std : public RkPersistAction {
 public:
  // A load reads the packet `id` at once, and a delete deletes it.
  RkPersistAction_Std(RkPersistObjectByAction& object, RkPersistActionKind kind, int32_t id,
                      Ref<IRkPacketStorage> target = nullptr);

  using RkPersistAction::PersistChild;

  bool IsEmpty() const override { return kind_ == paLoad && id_ == 0; }
  RkPersistActionKind Kind() const override { return kind_; }
  Ref<IRkPacketStorage> TargetStorage() const override { return target_; }
  void PersistData(ByteSpan buffer, bool zero_if_empty) override;
  void PersistString(std::string& text) override;
  int32_t PersistChild(uint8_t class_id, Ref<RkPersistObject>& child) override;

  // Raises when what a save or copy has collected exceeds one packet.
  void CheckImageSize() const;

  // Stores what a save or copy has collected under `id`, which may change.
  void StoreStartPacket(int32_t& id);

 private:
  size_t Remaining() const override { return image_.size() - position_; }
  bool IsWriting() const { return kind_ == paSave || kind_ == paCopyTo; }
  int32_t LoadChild(uint8_t class_id, Ref<RkPersistObject>& child);

  RkPersistObjectByAction& object_;
  RkPersistActionKind kind_;
  int32_t id_;
  Ref<IRkPacketStorage> target_;
  std::string image_;
  size_t position_ = 0;  // of a load in `image_`
};

}  // namespace rkdb
