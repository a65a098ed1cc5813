// Reading and changing records.

#include "fulltext/engine/bases/record_base.h"

#include <algorithm>

#include "frame/errors.h"
#include "frame/log.h"
#include "fulltext/engine/bases/index_feed.h"
#include "fulltext/engine/bases/value_collector.h"
#include "fulltext/engine/qel_lock.h"
#include "fulltext/engine/records/record_number.h"
#include "fulltext/engine/useful.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// Lies outside the range of the unsigned 8-bit field IDs, so it cannot match a real one.
constexpr int32_t kAnyField = -1;

}  // namespace

const TObjType& TAbstractBaseV01::Layout() const {
  RaiseFmtIf(!layout_, "Record base %d has no layout", ObjectId());
  return *layout_;
}

// Returns false both for a number that `RecordNumber` turns into 0 and for a directory word of 0.
// With a callback, a missing record leaves the buffer as it was, and the callback is not called.
bool TAbstractBaseV01::ReadRecord(int32_t rec, ByteSpan buffer, const TObjFieldCallback& on_field) {
  const QelLock lock;
  Layout().CheckRecordBuffer(buffer);
  rec = RecordNumber(rec);
  const int32_t packet_id = rec == 0 ? 0 : directory_->ReadInt(rec);
  if (packet_id == 0) {
    if (!on_field) FillBytes(buffer.first(Layout().RecordSize()), 0);
    return false;
  }
  // A copy, because the callback may change the container.
  PackedBuffer packed;
  Layout().Unpack(ReadPacked(packet_id, packed), buffer, on_field);
  return true;
}

// An empty `record` means deletion. The work runs in three steps: read the old version and pack
// the new one, let the indexes check the change, then feed the indexes and write the packet. Only
// the last step runs inside `RunAtomically`.
void TAbstractBaseV01::StoreRecord(int32_t rec, ByteSpan record) {
  const QelLock lock;
  MarkModified();
  rec = RecordNumber(rec);
  RaiseIf(rec == 0, "RecStore: invalid parametres, nRec = 0");

  ValueCollector values;
  std::vector<std::byte> old_record = NewRecordBuffer();
  // From here on an empty `old_record` stands for "there was none", which is how the indexes tell
  // an insertion from a change.
  if (!ReadRecord(rec, old_record, values.CollectOld())) old_record.clear();
  if (old_record.empty() && record.empty()) return;

  // The indexes see the record as it will read back, without whatever lay in its unused bytes.
  PackedBuffer buffer;
  ByteView packed;
  std::vector<std::byte> new_record;
  if (!record.empty()) {
    packed = ByteView(buffer).first(Layout().Pack(buffer, record));
    new_record = NewRecordBuffer();
    // Unpacking the packed bytes again also collects the new values, which point into
    // `new_record`. That buffer must therefore outlive the feeds.
    Layout().Unpack(packed, new_record, values.CollectNew());
    CopyBytes(new_record, record);
  }

  // What any index can refuse from the change alone, it refuses before any index takes the change.
  const IndexFeeds feeds(*this, values);
  feeds.ForEach([&](const IndexFeed& feed) { feed.Check(rec, old_record, new_record); });

  // The packet comes last: a usual index reads its keys from the records as they were. A packet
  // that moves is written beside the old one, which goes once the directory names the new.
  size_t reached = 0;
  try {
    RunAtomically(*Storage(), [&] {
      feeds.ForEach([&](const IndexFeed& feed) {
        // Counted before the call, so that an index that fails in `Give` is included: if the third
        // of five throws, `reached` is 3.
        ++reached;
        feed.Give(rec, old_record, new_record);
      });
      const int32_t old_id = directory_->ReadInt(rec);
      const int32_t new_id = WriteRecordPacket(rec, old_id, packed);
      // The packet was overwritten in place, or there was none and still is none, so the directory
      // already holds the right word.
      if (new_id == old_id) return;
      try {
        SetDirectoryEntry(rec, old_id, new_id);
      } catch (...) {
        // The directory did not take the new packet, so that one is dropped and the old one stays.
        // On a deletion `new_id` is 0 and there is nothing to drop.
        DropPacket(new_id);
        throw;
      }
      DropPacket(old_id);
    });
  } catch (...) {
    feeds.InvalidateFirst(reached);
    throw;
  }
}

// Reuses the lowest free number and extends the directory only when none is free, which `First`
// reports as a negative number.
int32_t TAbstractBaseV01::AppendRecord(ByteSpan record) {
  const QelLock lock;
  Layout().CheckRecordBuffer(record);
  const int32_t lowest_free = free_records_->Bits()->First();
  const int32_t rec = lowest_free < 0 ? DirectoryEnd() : lowest_free;
  RaiseFmtIf(rec > kMaxRecordNumber, "%s: no free record number", Name);
  // A number taken as free must have no packet. A word other than 0 means that the bits and the
  // directory disagree, and storing would overwrite a live record.
  RaiseFmtIf(directory_->ReadInt(rec) != 0, "%s corrupted...", ClassName());
  StoreRecord(rec, record);
  return rec;
}

// The record goes first, so a refusal by an index leaves the memos untouched. The memos are
// cleared outside the atomic part of `StoreRecord`, and also when the record itself was already
// missing.
void TAbstractBaseV01::DeleteRecord(int32_t rec) {
  const QelLock lock;
  StoreRecord(rec, {});
  for (TAbstractMemo* memo = GetMemoHandler(0); memo; memo = memo->NextMemo()) {
    memo->SetMemo(RecordNumber(rec), nullptr);
  }
}

void TAbstractBaseV01::DeleteRecords(const Ref<IRkBitArray>& records) {
  const QelLock lock;
  RaiseIf(!records, "DeleteRecords: no set of records");
  // `PopFirst` empties the set it works on, so the loop uses a copy and the caller's set stays
  // whole.
  const Ref<IRkBitArray> rest = records->Clone();
  for (int32_t rec; rest->PopFirst(rec);) DeleteRecord(rec);
}

Ref<IRkBitArray> TAbstractBaseV01::GetRecords() {
  const QelLock lock;
  const Ref<IRkBitArray> numbers = RkAllocTemporaryBitArray();
  // Number 0 is left out, as it belongs to no record. With 10 words in the directory the range is
  // 1 to 9, of which only the used numbers are kept.
  numbers->SetRange(1, SmallerOf(DirectoryEnd() - 1, kMaxRecordNumber), true);
  RkCheckPacketsFit(*Storage(), numbers->Combine(used_records_->Bits(), boAnd)->Count());
  return numbers;
}

// The returned view points into the caller's `buffer` and lives no longer than its contents. It is
// empty when the record, the field or the element is missing.
ByteView TAbstractBaseV01::GetFieldInt(uint8_t field_id, uint8_t element, int32_t rec,
                                       ByteSpan buffer) {
  ByteView found;
  ReadRecord(rec, buffer, [&](const TObjFieldDescr& field, uint8_t number, ByteView value) {
    if (found.empty() && field.IndexID == field_id && number == element) found = value;
  });
  return found;
}

// A missing record gives false without a call of the callback; otherwise the callback's own answer
// is returned.
bool TAbstractBaseV01::VisitRecord(uint8_t field_id, int32_t rec, ByteSpan value,
                                   const TCountValEvent& callback) {
  RaiseIf(!callback, "VisitRecord: no callback");
  std::vector<std::byte> record = NewRecordBuffer();
  return ReadRecord(rec, record, {}) &&
         callback(nullptr, kNewRecord, RecordNumber(rec), field_id, record, value);
}

std::string TAbstractBaseV01::GetFieldString(int32_t rec, int32_t field_id) {
  std::vector<std::byte> record = NewRecordBuffer();
  ByteView found;
  const auto take_first = [&](const TObjFieldDescr& field, uint8_t /*element*/, ByteView value) {
    // With `kAnyField` the first short string that is not empty wins, whatever its field ID.
    const bool wanted = field_id == kAnyField || field_id == field.IndexID;
    if (found.empty() && wanted && field.Type == kShortStringField) found = value;
  };
  const bool exists = ReadRecord(rec, record, take_first);
  // `found` points into the local `record`, so the text is copied out before the buffer goes.
  if (!found.empty()) return std::string(ShortStringValue(found));
  if (exists) DebugMessageFmt("Field with IndexID=%d not found", field_id);
  return {};
}

int32_t TAbstractBaseV01::WriteRecordPacket(int32_t /*rec*/, int32_t id, ByteView data) {
  if (data.empty()) return 0;
  // Only an equal size allows an update in place: 40 bytes over a packet of 40 keep the ID, while
  // 41 bytes go into a new packet.
  if (id == 0 || RkGetPacketSize(*Storage(), id) != std::ssize(data)) {
    return Storage()->AddPacket(data);
  }
  Storage()->UpdatePacket(id, data);
  return id;
}

// Nothing refers to the packet any more, so a failure only costs its space.
void TAbstractBaseV01::DropPacket(int32_t id) noexcept {
  if (id == 0) return;
  try {
    Storage()->DeletePacket(id);
  } catch (...) {
    LogCurrentException("Freeing the space of a record");
    Storage()->Abandon();
  }
}

std::vector<std::byte> TAbstractBaseV01::NewRecordBuffer() const {
  return std::vector<std::byte>(Layout().RecordSize());
}

ByteView TAbstractBaseV01::ReadPacked(int32_t packet_id, PackedBuffer& buffer) const {
  const int32_t size = Container()->ReadPacket(packet_id, buffer);
  // A stored record is never empty and never exceeds `kMaxPackedSize`, so any other size means
  // damage. The check also keeps the view inside the buffer.
  RaiseFmtIf(size == 0 || size > std::ssize(buffer), "%s corrupted...", ClassName());
  return ByteView(buffer).first(size);
}

// At least 1 even for an empty directory, so that `AppendRecord` never hands out number 0.
int32_t TAbstractBaseV01::DirectoryEnd() const { return LargerOf(directory_->IntCount(), 1); }

// The bits of the number change before its word, and go back when the word cannot change.
void TAbstractBaseV01::SetDirectoryEntry(int32_t rec, int32_t old_id, int32_t packet_id) {
  const int32_t end = DirectoryEnd();
  if (directory_->IntCount() == 0) directory_->WriteInt(0, 0);
  // Storing past the end leaves a gap, whose numbers must become free. With the end at 5 and `rec`
  // 8, these are 5, 6 and 7.
  if (rec > end) free_records_->Bits()->SetRange(end, rec - 1, true);
  // Sets the two bits to opposite values, since a number is either free or used.
  const auto mark = [&](bool stored) {
    free_records_->SetBit(rec, !stored);
    used_records_->SetBit(rec, stored);
  };
  try {
    mark(packet_id != 0);
    directory_->WriteInt(rec, packet_id);
  } catch (...) {
    // A failure to restore the bits is handled apart, so the caller still gets the exception that
    // stopped the change.
    RunOrLog("Restoring a record number", [&] { mark(old_id != 0); });
    throw;
  }
}

}  // namespace rkdb
