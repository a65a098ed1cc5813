#include "storage/packets/copy_limit.h"

#include <optional>

#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// Placement leaves at most one page that is less than half full.
constexpr int64_t kWorstPacking = 2;

// For changes to the source that are still in memory.
constexpr int64_t kSpareSize = 8 << 20;

}  // namespace

CopyLimit::CopyLimit(IRkPacketStorage& target, int64_t source_size) : target_(target) {
  target.SetSizeLimit(RkContainerSize(target) + kWorstPacking * source_size + kSpareSize);
}

CopyLimit::~CopyLimit() { target_.SetSizeLimit(std::nullopt); }

}  // namespace rkdb
