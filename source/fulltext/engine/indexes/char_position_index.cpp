// The index's settings, its search and its stored form. Updates are in char_position_update.cpp.

#include "fulltext/engine/indexes/char_position_index.h"

#include <algorithm>

#include "fulltext/engine/useful.h"
#include "storage/bitsets/persist_bit_array.h"
#include "words/char_keys.h"
#include "words/pattern_search.h"

namespace rkdb {
namespace {

// The start packet. The byte at 4 is reserved.
constexpr size_t kSetsOffset = 0;
constexpr size_t kKeepHistoryOffset = 5;
constexpr size_t kHistoryIdsOffset = 6;
// The fields adjoin: three history IDs of four bytes fill 6 to 17, the letters 18 to 49, the lock
// header 50 to 53 and the character map 54 to 309.
constexpr size_t kLettersOffset = 18;
constexpr size_t kLockHeaderOffset = 50;
constexpr size_t kCharMapOffset = 54;
constexpr size_t kStartPacketSize = 310;
using StartPacket = std::array<std::byte, kStartPacketSize>;

constexpr size_t HistoryIdOffset(size_t file) { return kHistoryIdsOffset + file * sizeof(int32_t); }

// Lets the pattern search read the index's sets without knowing their storage. It holds only a
// reference, so it must not outlive the storage.
class SearchedSets final : public CharKeySets {
 public:
  explicit SearchedSets(TAbstractBitStorage& sets) : sets_(sets) {}

  bool HasKey(int32_t key) override { return sets_.HasKey(key); }
  void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override {
    sets_.CombineInto(key, target, op);
  }
  Ref<IRkBitArray> NewSet() override { return RkAllocTemporaryBitArray(); }

 private:
  TAbstractBitStorage& sets_;
};

}  // namespace

void TQelIndexV01::SetCharset(const TCharSet32& letters, const TCharMap* map, bool keep_history) {
  const TCharSet32 new_letters = letters == TCharSet32{} ? letters_ : letters;
  const TCharMap new_map = map ? *map : char_map_;
  const bool starts_history = keep_history && !KeepHistory();
  // Without a real change the index is not marked modified, so repeating the same settings causes
  // no save.
  if (new_letters == letters_ && new_map == char_map_ && !starts_history) return;
  if (!IsReadOnly()) MarkModified();
  letters_ = new_letters;
  char_map_ = new_map;
  // A zeroed packet gives ID 0 for each history file, which opens new, empty ones.
  if (starts_history) OpenHistory(StartPacket{});
}

void TQelIndexV01::WordKeys(std::string_view word, RkIntArray& keys) const {
  // Leaves room for two keys, the character and its alternative, for each character and the end
  // marker: "ab" gets 6 places. The writes below are unchecked, so this bound must hold; unused
  // places are erased afterwards.
  keys.resize(2 * (word.size() + 1));
  auto next = keys.begin();
  ForEachWordKey(word, char_map_, [&](int32_t key) { *next++ = key; });
  keys.erase(next, keys.end());
}

void TQelIndexV01::AddNumbers(int32_t key, std::span<const int32_t> numbers) {
  HashedSets().AddNumbers(key, numbers);
}

Ref<IRkBitArray> TQelIndexV01::Search(std::string_view pattern, const TPercentCallBack& progress) {
  SearchedSets sets(Sets());
  SearchSource source{.Sets = sets, .FoldMap = char_map_, .ReportsStepAfterLastMatch = true};
  // With history the sets hold slots instead of record numbers, so the search needs the history
  // file as well.
  if (KeepHistory()) source.EntryRows = history_[kHistory]->Data();
  return SearchPattern(source, pattern.substr(0, kMaxShortString), progress);
}

// The cast is valid because DoLoad opens the sets as this type; both must change together.
TBitStorageHashe& TQelIndexV01::HashedSets() const {
  return static_cast<TBitStorageHashe&>(Sets());
}

void TQelIndexV01::OpenHistory(ByteView packet) {
  // The files are collected in a local array and assigned together, so a failure on one of them
  // leaves the history as it was.
  decltype(history_) files;
  for (size_t file = 0; file < files.size(); ++file) {
    files[file] = Own(Container()->NewVirtualFile(LoadLE<int32_t>(packet, HistoryIdOffset(file))));
  }
  history_ = files;
}

// Serves both saving and copying: `id_of` saves or copies a part and returns the ID to record. The
// reserved byte, and without history the history IDs, keep what the caller's packet held.
template <class IdOf>
void TQelIndexV01::FillStartPacket(ByteSpan packet, int32_t lock_header, IdOf id_of) {
  StoreLE<int32_t>(packet, kLockHeaderOffset, lock_header);
  StoreLE<int32_t>(packet, kSetsOffset, id_of(Sets()));
  StoreLE<uint8_t>(packet, kKeepHistoryOffset, KeepHistory());
  CopyBytes(BytesOf(letters_), packet.subspan(kLettersOffset));
  CopyBytes(BytesOf(char_map_), packet.subspan(kCharMapOffset));
  if (!KeepHistory()) return;
  for (const HistoryFile file : kHistoryFilesInSaveOrder) {
    StoreLE<int32_t>(packet, HistoryIdOffset(file), id_of(*history_[file]));
  }
}

int32_t TQelIndexV01::StoreTo(TAbstractPacketContainer& target) {
  // Zeroed, because the bytes that FillStartPacket skips would otherwise be stored undefined.
  StartPacket packet{};
  FillStartPacket(packet, StoreLockHeaderTo(target),
                  [&](TQelObject& part) { return part.StoreTo(target); });
  return target.Storage()->AddPacket(packet);
}

void TQelIndexV01::DoLoad(int32_t id) {
  StartPacket stored;
  ReadStartPacket(id, stored);
  const ByteView packet = stored;
  // A new index has ID 0. Marking it modified gets it saved even if no record is ever added.
  if (id == 0 && !IsReadOnly()) MarkModified();
  LoadLockHeader(LoadLE<int32_t>(packet, kLockHeaderOffset));
  CopyBytes(packet.subspan(kLettersOffset, sizeof letters_), BytesOf(letters_));
  CopyBytes(packet.subspan(kCharMapOffset, sizeof char_map_), BytesOf(char_map_));
  OpenSets<TBitStorageHashe>(LoadLE<int32_t>(packet, kSetsOffset));
  if (LoadLE<uint8_t>(packet, kKeepHistoryOffset) != 0) OpenHistory(packet);
}

void TQelIndexV01::DoSave(int32_t& id) {
  // Checked before anything is written, so that too many keys cannot leave the history or the lock
  // header saved without the sets.
  HashedSets().CheckStorable();
  StartPacket packet;
  // Starts from the stored packet, so bytes that are not filled in below survive the save.
  ReadStartPacket(id, packet);
  FillStartPacket(packet, SaveLockHeader(), [](TQelObject& part) { return part.Save(); });
  Storage()->UpdatePacket(id, packet);
}

void TQelIndexV01::DoDelete(int32_t id) {
  if (KeepHistory()) {
    for (const HistoryFile file : kHistoryFilesInSaveOrder) history_[file]->Erase();
  }
  TAbstractBitIndexV01::DoDelete(id);
}

void TQelIndexV01::DoRelease() {
  history_.fill(nullptr);
  TAbstractBitIndexV01::DoRelease();
}

bool TQelIndexV01::CheckModified() {
  // The history files can change without the index itself being marked. They are null without
  // history, hence the first test.
  const auto is_modified = [](const Ref<VirtualFile>& file) { return file && file->IsModified(); };
  return TAbstractBitIndexV01::CheckModified() || std::ranges::any_of(history_, is_modified);
}

}  // namespace rkdb
