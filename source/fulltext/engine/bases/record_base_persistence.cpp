// Loading, saving, copying and erasing a record base with its memo handlers and indexes.

#include <algorithm>
#include <vector>

#include "frame/errors.h"
#include "frame/log.h"
#include "fulltext/engine/bases/record_base.h"
#include "fulltext/engine/objects/object_list.h"
#include "platform/cast.h"

namespace rkdb {
namespace {

// Written to storage byte for byte, so the order and width of the fields are the stored format:
// changing them would make saved bases unreadable. Each field is the ID of one part of the base.
struct StartPacket {
  int32_t directory = 0;
  int32_t free_records = 0;
  int32_t child_list = 0;
  int32_t used_records = 0;
  int32_t aux_file = 0;
};

// No base has a base for a child, but a damaged list may name one, even its own. Loading holds the
// lock, so one flag keeps that from recursing.
class [[nodiscard]] LoadingChildren {
 public:
  LoadingChildren() {
    // When this raises, the destructor of the refused guard does not run, so the flag of the outer
    // load stays set until that load ends.
    RaiseIf(active_, "A record base cannot be part of another");
    active_ = true;
  }
  LoadingChildren(const LoadingChildren&) = delete;
  LoadingChildren& operator=(const LoadingChildren&) = delete;
  ~LoadingChildren() { active_ = false; }

 private:
  static constinit inline bool active_ = false;
};

}  // namespace

void TAbstractBaseV01::DoLoad(int32_t id) {
  StartPacket packet;
  ReadStartPacket(id, BytesOf(packet));
  directory_ = Own(Container()->NewVirtualFile(packet.directory));
  aux_file_ = Own(Container()->NewVirtualFile(packet.aux_file));
  free_records_ = Own(Container()->NewBitID(packet.free_records));
  used_records_ = Own(Container()->NewBitID(packet.used_records));
  child_list_ = Own(Container()->NewVirtualFile(packet.child_list));
  // The guard must exist before the first child is resolved, and it holds until the function
  // returns, also by an exception.
  const LoadingChildren loading;
  ListedPackets listed;
  for (const TQelObjectRef& reference : ReadObjectList(*child_list_)) LoadChild(reference, listed);
}

// A child that fails with an `Exception` is logged and left out, so one damaged index or memo
// handler does not keep the base from opening. As it is not linked, `Children` does not return it
// either.
void TAbstractBaseV01::LoadChild(const TQelObjectRef& reference, ListedPackets& listed) {
  constexpr std::string_view kLoadError = "Index with id=%s load error: %s";
  try {
    listed.Add(reference);
    const Ref<TQelObject> child = ResolveObjectRef(Container()->Table(), reference);
    if (auto* memo = TryInstanceAs<TAbstractMemo>(*child)) LinkMemo(Ref(memo));
    if (auto* index = TryInstanceAs<TAbstractBaseIndex>(*child)) LinkIndex(Ref(index));
  } catch (const Exception& error) {
    const std::string digits = Format("%.16x", reference.Pack());
    DebugMessageFmt(kLoadError, digits, error.what());
    RkLog(llError, kLoadError, digits, error.what());
  }
}

// In the order of the child list.
std::vector<TQelObject*> TAbstractBaseV01::Children() const {
  std::vector<TQelObject*> children;
  // An `int`, because a `uint8_t` would wrap from 255 to 0 and the loop would never end.
  for (int id = 0; id <= UINT8_MAX; ++id) {
    // ID 0 is skipped because `GetMemoHandler(0)` gives the start of the whole memo chain, as
    // `DeleteRecord` uses it, and that handler would be listed twice.
    if (id != 0 && GetMemoHandler(id)) children.push_back(GetMemoHandler(id));
    // Countable indexes are not listed as children, so this base does not save, copy or erase them
    // through the list.
    if (id >= kFirstCountableId) continue;
    for (TAbstractBaseIndex* index = IndexChain(id); index; index = index->Next()) {
      children.push_back(index);
    }
  }
  return children;
}

// Each part is saved before the start packet is written, since the packet records the IDs that
// these saves return.
void TAbstractBaseV01::DoSave(int32_t& id) {
  StartPacket packet;
  packet.directory = directory_->Save();
  packet.aux_file = aux_file_->Save();
  packet.free_records = free_records_->Save();
  packet.child_list = SaveObjectList(*child_list_, Children());
  packet.used_records = used_records_->Save();
  Storage()->UpdatePacket(id, BytesOf(packet));
}

int32_t TAbstractBaseV01::StoreTo(TAbstractPacketContainer& target) {
  const Ref<VirtualFile> directory = target.NewVirtualFile(0);
  RkLogInfo("%s: convert records", Name);
  PackedBuffer buffer;
  // Records are copied in packed form, so no layout has to be set. They keep their numbers, while
  // each gets a new packet ID in the target; that is why the directory is built anew and not
  // copied.
  directory_->ForEachNonZeroInt([&](int32_t rec, int32_t packet_id) {
    directory->WriteInt(rec, target.Storage()->AddPacket(ReadPacked(packet_id, buffer)));
  });
  StartPacket packet;
  packet.directory = directory->Save();
  packet.aux_file = aux_file_->StoreTo(target);
  packet.free_records = free_records_->StoreTo(target);
  RkLogInfo("%s: convert memo and indexes", Name);
  packet.child_list = StoreObjectListTo(target, Children());
  packet.used_records = used_records_->StoreTo(target);
  const int32_t id = target.Storage()->AddPacket(BytesOf(packet));
  RkLogInfo("%s - done", Name);
  return id;
}

void TAbstractBaseV01::DoDelete(int32_t id) {
  // The children are found through the chains in memory and erased while the base's own files
  // still exist.
  for (TQelObject* child : Children()) child->Erase();
  directory_->ForEachNonZeroInt([&](int32_t rec, int32_t packet_id) {
    // The word is cleared before its packet goes, so the directory never names a deleted packet.
    directory_->WriteInt(rec, 0);
    DeleteOwnPacket(packet_id);
  });
  directory_->Erase();
  aux_file_->Erase();
  child_list_->Erase();
  free_records_->Erase();
  used_records_->Erase();
  DeleteOwnPacket(id);
}

void TAbstractBaseV01::DoRelease() {
  directory_ = aux_file_ = child_list_ = nullptr;
  free_records_ = used_records_ = nullptr;
}

// A change in a child alone also counts, because saving the child may give it a new ID that the
// child list has to record.
bool TAbstractBaseV01::CheckModified() {
  return ModifiedFlag() || std::ranges::any_of(Children(), &TQelObject::IsModified);
}

}  // namespace rkdb
