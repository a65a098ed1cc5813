#include "fulltext/engine/objects/object_list.h"

#include <string>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/bytes.h"

namespace rkdb {
namespace {

template <class MakeReference>
int32_t WriteList(VirtualFile& file, std::span<TQelObject* const> objects,
                  MakeReference&& make_reference) {
  std::string content;
  AppendLE<int32_t>(content, Count32(objects));
  for (TQelObject* object : objects) AppendLE<uint64_t>(content, make_reference(*object).Pack());
  file.Write(0, AsBytes(content));
  file.SetSize(Count32(content));
  return file.Save();
}

}  // namespace

std::vector<TQelObjectRef> ReadObjectList(const VirtualFile& file) {
  const std::string content = file.ReadAll();
  if (content.empty()) return {};
  ByteCursor cursor(AsBytes(content));
  const auto count = cursor.Read<int32_t>();
  RaiseFmtIf(count < 0 || std::cmp_greater(count, cursor.Remaining() / TQelObjectRef::kStoredSize),
             "Invalid object count: %d", count);
  std::vector<TQelObjectRef> references(count);
  for (TQelObjectRef& reference : references) {
    reference = TQelObjectRef::Unpack(cursor.Read<uint64_t>());
  }
  return references;
}

void ListedPackets::Add(const TQelObjectRef& reference) {
  // No packet: a new object, or a bit array that keeps its one member in its ID.
  if (reference.ID <= 0) return;
  RaiseFmtIf(!packets_.emplace(reference.ContainerNo, reference.ID).second,
             "The list names packet %d twice", reference.ID);
}

int32_t SaveObjectList(VirtualFile& file, std::span<TQelObject* const> objects) {
  return WriteList(file, objects, MakeObjectRef);
}

int32_t StoreObjectListTo(TAbstractPacketContainer& target, std::span<TQelObject* const> objects) {
  return WriteList(*target.NewVirtualFile(0), objects, [&](TQelObject& object) {
    return MakeObjectRefIn(object, target.Number(), object.StoreTo(target));
  });
}

}  // namespace rkdb
