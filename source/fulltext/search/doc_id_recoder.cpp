/*
 * Keeps two virtual files and a number under one packet that holds the files' ids. DoLoad is the
 * only method that sets the files, so it must run before saving, copying or deleting. Both files
 * are stored before the packet, which needs their ids.
 */
#include "fulltext/search/doc_id_recoder.h"

namespace rkdb {
namespace {

// Read and written as raw bytes, so the order and size of the fields are the stored format.
struct StartPacket {
  int32_t first_file = 0;
  int32_t second_file = 0;
  int32_t number = 0;
};

}  // namespace

void TDocIdRecoder::DoLoad(int32_t id) {
  StartPacket packet;
  ReadStartPacket(id, BytesOf(packet));
  first_file_ = Own(Container()->NewVirtualFile(packet.first_file));
  second_file_ = Own(Container()->NewVirtualFile(packet.second_file));
  number_ = packet.number;
}

void TDocIdRecoder::DoSave(int32_t& id) {
  StartPacket packet{first_file_->Save(), second_file_->Save(), number_};
  Storage()->UpdatePacket(id, BytesOf(packet));
}

int32_t TDocIdRecoder::StoreTo(TAbstractPacketContainer& target) {
  StartPacket packet{first_file_->StoreTo(target), second_file_->StoreTo(target), number_};
  return target.Storage()->AddPacket(BytesOf(packet));
}

void TDocIdRecoder::DoDelete(int32_t id) {
  first_file_->Erase();
  second_file_->Erase();
  DeleteOwnPacket(id);
}

}  // namespace rkdb
