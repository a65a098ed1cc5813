// Changes made through the ID of a whole page, which may name a page that holds records by now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "storage/packets/packet_id.h"
#include "storage/packets/packet_storage.h"
#include "support/expectations.h"

namespace rkdb {

// What each change of `page` through a whole-page ID raises, for each whole-page size in turn: a
// deletion, a write at the ID's own size and at another, and a hold for writing. A write that
// raises must leave the ID as it was.
inline std::vector<std::string> ChangesThroughWholePageIDs(IRkPacketStorage& storage,
                                                           int32_t page) {
  std::vector<std::string> raised;
  for (int32_t slot = kFirstWholePageSlot; slot < kInvalidSlot; ++slot) {
    const int32_t whole = MakePacketID(page, slot);
    raised.push_back(Raised([&] { storage.DeletePacket(whole); }));
    for (const int32_t size : {WholePageSizeOf(slot), 10}) {
      int32_t id = whole;
      raised.push_back(Raised([&] { storage.UpdatePacket(id, AsBytes(std::string(size, 'w'))); }));
      if (id != whole) raised.back() += ", and the ID changed";
    }
    raised.push_back(Raised([&] { storage.GetPacket(whole, true); }));
  }
  return raised;
}

}  // namespace rkdb
