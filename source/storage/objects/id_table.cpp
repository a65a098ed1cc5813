#include "storage/objects/id_table.h"

#include <algorithm>
#include <array>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {

void ForEachID(RkPersistDataFile& table,
               const std::function<void(int32_t index, int32_t id)>& visit) {
  constexpr int32_t kWordSize = sizeof(int32_t);
  std::array<int32_t, kPageSize / kWordSize> words;
  for (int32_t first = 0, total = table.HowLongs(); first < total; first += Count32(words)) {
    const int32_t count = std::min(Count32(words), total - first);
    table.Read(first * kWordSize, words.data(), count * kWordSize);
    for (int32_t i = 0; i < count; ++i) {
      if (words[i] != 0) visit(first + i, words[i]);
    }
  }
}

void RelinkCopiedTable(RkPersistDataFile& table, const Ref<IRkPacketStorage>& target,
                       int32_t copy_id,
                       const std::function<int32_t(int32_t index, int32_t id)>& copy_item) {
  const auto copy = MakeRef<RkPersistDataFile>(target, copy_id);
  ForEachID(table, [&](int32_t index, int32_t id) {
    if (copy->GetLong(index) != id) return DebugBreakSafe();
    copy->SetLong(index, copy_item(index, id));
  });
  RaiseIf(copy->Save() != copy_id,
          "RkPersistBitStorage.OnPersistAction(paCopyTo) internal error: DataFile StartPacket "
          "changed");
}

}  // namespace rkdb
