/*
 * Records are tied to memo files through two parallel structures: an integer file that holds each
 * record's file ID, and a bit set of the records whose ID is not 0. Setting or extracting a memo
 * first passes the read-only check in `BeginChange`, then changes both structures through
 * `SetFileOf`. Saving stores the two parts first, because the start packet holds the IDs their
 * saves return.
 */
#include "fulltext/engine/bases/memo_handler.h"

#include "frame/errors.h"
#include "fulltext/engine/records/record_number.h"
#include "platform/cast.h"
#include "storage/objects/data_file.h"

namespace rkdb {
namespace {

struct StartPacket {
  int32_t memo_files = 0;
  int32_t memo_records = 0;
};

}  // namespace

Ref<IRkDataFile> TMemoHndlV01::GetMemo(int32_t rec) {
  return Container()->NewDataFile(FileOf(rec));
}

// The file is fetched before the entry is cleared, since afterwards `FileOf` would give 0. Nothing
// is discarded here, so the stored file lives on with the caller.
Ref<IRkDataFile> TMemoHndlV01::ExtractMemo(int32_t rec) {
  BeginChange();
  Ref<IRkDataFile> file = GetMemo(rec);
  SetFileOf(rec, 0);
  return file;
}

void TMemoHndlV01::SetMemo(int32_t rec, const Ref<IRkDataFile>& file) {
  BeginChange();
  int32_t replaced_id = FileOf(rec);
  int32_t file_id = 0;
  if (file) {
    auto& data = InstanceAs<RkPersistDataFile>(file);
    const bool foreign = data.Storage() != Storage();
    // Must come before `Save`, which may change the ID. If the record holds file 40 and is handed
    // file 40 again, nothing is left to discard.
    if (!foreign && data.ID() == replaced_id) replaced_id = 0;
    file_id = foreign ? data.StoreInstanceTo(Storage()) : data.Save();
  }
  SetFileOf(rec, file_id);
  // The old file goes only after the entry names its successor.
  if (replaced_id != 0) QelDiscard(Container()->NewVirtualFile(replaced_id));
}

void TMemoHndlV01::BeginChange() {
  RaiseFmtIf(IsReadOnly(), "ReadOnly: %s", ClassName());
  MarkModified();
}

int32_t TMemoHndlV01::FileOf(int32_t rec) const { return memo_files_->ReadInt(RecordNumber(rec)); }

void TMemoHndlV01::SetFileOf(int32_t rec, int32_t file_id) {
  memo_files_->WriteInt(RecordNumber(rec), file_id);
  memo_records_->SetBit(RecordNumber(rec), file_id != 0);
}

void TMemoHndlV01::DoLoad(int32_t id) {
  StartPacket packet;
  ReadStartPacket(id, BytesOf(packet));
  memo_files_ = Own(Container()->NewVirtualFile(packet.memo_files));
  memo_records_ = Own(Container()->NewBitID(packet.memo_records));
}

void TMemoHndlV01::DoSave(int32_t& id) {
  StartPacket packet{memo_files_->Save(), memo_records_->Save()};
  Storage()->UpdatePacket(id, BytesOf(packet));
}

int32_t TMemoHndlV01::StoreTo(TAbstractPacketContainer& target) {
  const Ref<VirtualFile> copies = target.NewVirtualFile(0);
  memo_files_->ForEachNonZeroInt([&](int32_t rec, int32_t file_id) {
    copies->WriteInt(rec, Container()->NewVirtualFile(file_id)->StoreTo(target));
  });
  StartPacket packet{copies->Save(), memo_records_->StoreTo(target)};
  return target.Storage()->AddPacket(BytesOf(packet));
}

void TMemoHndlV01::DoDelete(int32_t id) {
  memo_files_->ForEachNonZeroInt([&](int32_t rec, int32_t file_id) {
    // Cleared before the discard, so that no entry names a file already discarded if the loop is
    // cut short.
    memo_files_->WriteInt(rec, 0);
    QelDiscard(Container()->NewVirtualFile(file_id));
  });
  memo_files_->Erase();
  memo_records_->Erase();
  DeleteOwnPacket(id);
}

void TMemoHndlV01::DoRelease() {
  memo_files_ = nullptr;
  memo_records_ = nullptr;
}

}  // namespace rkdb
