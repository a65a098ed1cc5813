/*
 * Holds the tables and properties of an open database, and saves them together with the indexes.
 * After construction each index is linked to its table; from then on changes only mark the
 * database as modified, and Flush writes them. Flush saves the indexes and the root in one atomic
 * step and then commits, unless a table is in the middle of a change, when it runs again after
 * that change. The end of the database flushes once more, before the destructor cuts the links
 * between tables and indexes.
 */
#include "database/database.h"

#include <algorithm>
#include <utility>

#include "database/properties.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "platform/guid.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/global_lock.h"
#include "storage/objects/data_file.h"
#include "storage/packets/packet_access.h"

namespace rkdb {

RkPersistDatabase::RkPersistDatabase(Ref<IRkPacketStorage> storage, int32_t id)
    : RkPersistRoot(std::move(storage), id) {}

RkPersistDatabase::RkPersistDatabase(RootSlot root_slot, const Ref<IRkPacketStorage>& storage,
                                     Ref<RkPersistDatabaseIndexes> indexes,
                                     Ref<IRkDBClientCallbackProvider> provider)
    : RkPersistRoot(root_slot, storage),
      indexes_(std::move(indexes)),
      provider_(std::move(provider)),
      row_compression_(provider_ ? provider_->GetRowCompression() : nullptr) {}

RkPersistDatabase::~RkPersistDatabase() {
  OrphanChildren();  // first, since dropping a listener of the host runs the host's code
  for (const Ref<RkPersistTable>& table : tables_) {
    if (table) table->RemoveListeners();  // a failed load leaves gaps
  }
}

void RkPersistDatabase::AfterConstruction() {
  RkPersistRoot::AfterConstruction();
  if (!indexes_) return;
  indexes_->SetOwner(this);
  // LinkIndex compares GUIDs and looks tables up by name, so guid_ and tables_ must be in place
  // before this loop.
  for (const Ref<RkIndex>& index : indexes_->Items()) LinkIndex(*index);
}

void RkPersistDatabase::BeforeDestruction() noexcept {
  try {
    Flush();
  } catch (...) {
    Storage()->Abandon();  // or its own release would commit whatever part was saved
    LogCurrentException(kClassName);
  }
  RkPersistRoot::BeforeDestruction();
}

void RkPersistDatabase::DoLoad(int32_t id) {
  // An ID of 0 means that nothing is stored yet. With any other, the GUID comes from
  // OnPersistAction, and it must stay the same, since manual indexes are matched against it.
  if (id == 0) guid_ = CreateGuid();
  RkPersistRoot::DoLoad(id);
}

// The order of these calls is the stored layout: the user value lies between the number of tables
// and the tables themselves. The length comes before the loop because a load has to size tables_
// before it can fill the slots.
void RkPersistDatabase::OnPersistAction(RkPersistAction& action) {
  action.PersistValue(guid_);
  action.PersistLength(tables_, sizeof(int32_t));
  action.PersistValue(user_value_);
  for (Ref<RkPersistTable>& table : tables_) {
    action.PersistChild(table);
    // The row compression comes from the host's provider and is not stored, so each loaded table
    // gets it here, as CreateTable gives it to a new one.
    if (action.Kind() == paLoad) table->SetRowCompression(row_compression_);
  }
  action.PersistString(properties_);
}

void RkPersistDatabase::SetUserValue(int32_t value) {
  MarkModified();
  user_value_ = value;
}

std::string RkPersistDatabase::GetProperty(std::string_view name) {
  return ReadProperty(properties_, name);
}

void RkPersistDatabase::SetProperty(std::string_view name, std::string_view value) {
  MarkModified();
  // WithProperty makes the new text before the exchange, so a failure there leaves the old text in
  // place. One that CheckStoredSize finds too large is undone below.
  std::string previous = std::exchange(properties_, WithProperty(properties_, name, value));
  try {
    CheckStoredSize();
  } catch (...) {
    properties_ = std::move(previous);
    throw;
  }
}

Ref<IRkDataFile> RkPersistDatabase::AllocDataFile() { return RkAllocTemporaryDataFile(); }

Ref<IRkBitArray> RkPersistDatabase::AllocBitArray() { return RkAllocTemporaryBitArray(); }

void RkPersistDatabase::Flush() {
  if (!HasRootSlot() || PostponeFlush()) return;
  const RkGlobalLock lock;
  // The indexes are stored under a root cell of their own. Saving both in one atomic action keeps
  // a failure between them from leaving rows and indexes of different states.
  RunAtomically(*Storage(), [this] {
    if (indexes_) indexes_->Flush();
    SaveToRoot();
  });
  Storage()->Commit();  // also with nothing to save: an earlier commit may have failed
}

// No commit may show a row that is stored but not yet indexed, as it is inside some listeners.
bool RkPersistDatabase::PostponeFlush() {
  // The first busy table is enough. The postponed Flush comes through here again, so if a second
  // table is still busy by then, it waits for that one too.
  const auto busy = std::ranges::find_if(tables_, &RkPersistTable::HasUntoldIndexes);
  if (busy == tables_.end()) return false;
  (*busy)->CallAfterChange([this] { Flush(); });
  return true;
}

bool RkPersistDatabase::FindTableIndex(std::string_view name, int32_t& index) const {
  const auto found = std::ranges::find(tables_, name, &RkPersistTable::Name);
  index = found == tables_.end() ? -1 : static_cast<int32_t>(found - tables_.begin());
  return index >= 0;
}

RkPersistTable& RkPersistDatabase::TableAt(int32_t index) const {
  // Without tables the upper bound is -1, so even index 0 is refused.
  CheckRange(index, 0, Count32(tables_) - 1);
  return *tables_[index];
}

RkPersistTable* RkPersistDatabase::FindTable(std::string_view name) const {
  int32_t index = 0;
  return FindTableIndex(name, index) ? &TableAt(index) : nullptr;
}

Ref<IRkDBClientCallback> RkPersistDatabase::FindCallback(std::string_view name) const {
  return provider_ ? provider_->GetCallback(name) : nullptr;
}

}  // namespace rkdb
