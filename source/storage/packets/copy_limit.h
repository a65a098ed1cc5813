#pragma once

#include <cstdint>

#include "storage/packets/packet_storage.h"

namespace rkdb {

// While it lives, a container may grow only by what a copy of `source_size` bytes of containers can
// need. A damaged source may name one packet many times, and would be copied until the disk is
// full.
class CopyLimit {
 public:
  CopyLimit(IRkPacketStorage& target, int64_t source_size);
  CopyLimit(const CopyLimit&) = delete;
  CopyLimit& operator=(const CopyLimit&) = delete;
  ~CopyLimit();

 private:
  IRkPacketStorage& target_;
};

}  // namespace rkdb
