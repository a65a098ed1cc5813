/*
 * Carries out one operation on an object by way of a start packet image in memory. A load fills
 * the image in the constructor and consumes it member by member; a save or copy appends members
 * and writes the image at the end. Children are stored as packets of their own, and the image
 * holds their IDs.
 */
#include "storage/objects/start_packet_action.h"

#include <algorithm>
#include <utility>

#include "frame/errors.h"
#include "storage/objects/persist_registry.h"
#include "storage/packets/packet_access.h"

namespace rkdb {

RkPersistAction_Std::RkPersistAction_Std(RkPersistObjectByAction& object, RkPersistActionKind kind,
                                         int32_t id, Ref<IRkPacketStorage> target)
    : object_(object), kind_(kind), id_(id), target_(std::move(target)) {
  RaiseIf(kind > paCopyTo, "Invalid parameter");
  if (id == 0) return;
  if (kind == paLoad) {
    image_ = RkReadPacketString(*object.Storage(), id);
    // An empty image is stored as the ID 0, so this is not an object that merely has no members.
    RaiseFmtIf(image_.empty(), "Start packet %d of %s is missing", id, object.ClassName());
  }
  // The start packet goes first; the members in memory still lead the action to the children.
  if (kind == paDelete) object.Storage()->DeletePacket(id);
}

void RkPersistAction_Std::PersistData(ByteSpan buffer, bool zero_if_empty) {
  if (IsWriting()) {
    image_.append(AsChars(buffer));
  } else if (IsEmpty()) {
    if (zero_if_empty) FillBytes(buffer, 0);
  } else if (kind_ == paLoad) {
    // With 2 bytes left, a 4-byte value has its first 2 bytes overwritten and keeps the others;
    // members after it stay as they are.
    const size_t count = std::min(buffer.size(), Remaining());
    CopyBytes(AsBytes(image_).subspan(position_, count), buffer);
    position_ += count;
  }
}

void RkPersistAction_Std::PersistString(std::string& text) {
  // Going on would load a length of 0 and so clear a default text.
  if (IsEmpty()) return;
  PersistLength(text, 1);
  PersistData(AsWritableBytes(text), false);
}

int32_t RkPersistAction_Std::PersistChild(uint8_t class_id, Ref<RkPersistObject>& child) {
  if (kind_ == paLoad) return LoadChild(class_id, child);
  if (IsWriting()) {
    Assert(child != nullptr, "A stored object lacks one of its children");
    // The child is stored before its parent's packet, because the ID that this returns belongs in
    // the parent's image.
    int32_t id = kind_ == paSave ? child->Save() : child->StoreInstanceTo(target_);
    PersistValue(id);
    return id;
  }
  if (kind_ == paRelease) child = nullptr;
  if (kind_ == paDelete && child) child->Erase();
  return 0;
}

int32_t RkPersistAction_Std::LoadChild(uint8_t class_id, Ref<RkPersistObject>& child) {
  if (child) {
    // A child may exist beforehand only when an object without a start packet is loaded; it is
    // then kept as it is.
    RaiseIf(!IsEmpty(), "RkPersistAction-Loading: object allready created. Why ???");
    RaiseIf(child->Storage() != object_.Storage(),
            "RkPersistAction-Loading: PacketStorage violation on existing object");
    return 0;
  }
  int32_t id = 0;
  PersistValue(id);
  // If the load is empty or the packet ends before this member, the ID is still 0 and the child
  // starts out empty.
  child = RkPersistFactoryOf(class_id).CreateObject(object_.Storage(), id);
  child->SetOwner(&object_);
  return id;
}

void RkPersistAction_Std::CheckImageSize() const {
  RaiseFmtIf(std::cmp_greater(image_.size(), object_.Storage()->GetMaxPacketSize()),
             "Stored size too large: %d", image_.size());
}

void RkPersistAction_Std::StoreStartPacket(int32_t& id) {
  if (!IsWriting()) return;
  CheckImageSize();
  (kind_ == paSave ? object_.Storage() : target_)->UpdatePacket(id, AsBytes(image_));
}

}  // namespace rkdb
