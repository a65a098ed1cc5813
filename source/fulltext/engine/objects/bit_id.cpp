#include "fulltext/engine/objects/bit_id.h"

#include "frame/log.h"
#include "platform/cast.h"

namespace rkdb {

int32_t BitID::StoreTo(TAbstractPacketContainer& target) {
  if (Array().IsModified()) DebugBreakSafe();
  return Array().StoreInstanceTo(target.Storage());
}

BitID& BitID::Combine(const BitID& other, RkBitOp op) {
  bits_->Combine(other.bits_, op);
  return *this;
}

RkPersistBitArray& BitID::Array() const { return InstanceAs<RkPersistBitArray>(*bits_); }

void BitID::DoLoad(int32_t id) { bits_ = Own(MakeRef<RkPersistBitArray>(Storage(), id)); }

void BitID::DoSave(int32_t& id) { id = Array().Save(); }

void BitID::DoDelete(int32_t /*id*/) {
  if (Array().ID() == 0 && !Array().IsModified()) return;
  bits_->Clear();
  Array().Save();
}

void BitID::DoRelease() { bits_ = nullptr; }

}  // namespace rkdb
