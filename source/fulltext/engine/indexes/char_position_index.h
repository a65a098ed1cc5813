#pragma once

#include <rkdb/bit_array.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "frame/conversions.h"
#include "fulltext/engine/indexes/abstract_bit_index.h"
#include "fulltext/engine/indexes/hashed_bit_storage.h"
#include "words/charset.h"

namespace rkdb {

// The character-position index: for each character and position, the set of numbers whose text
// has that character there. A word pattern is answered by intersecting a few of these sets.
//
// Without history a record's words are indexed as one text under the record's number, so patterns
// are anchored at its first word. With history each word has a number of its own, a slot. A caller
// may also post the keys of words itself, under whatever numbers it likes.
class TQelIndexV01 : public TAbstractBitIndexV01 {
 public:
  static constexpr uint8_t kQelClassID = 23;
  static constexpr std::string_view kClassName = "TQelIndexV01";

  using TAbstractBitIndexV01::TAbstractBitIndexV01;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  // `letters` are what field texts keep; `map` gives the alternative that is indexed beside a
  // character, or 0. Empty letters and a null map change nothing, and history is never turned off.
  void SetCharset(const TCharSet32& letters, const TCharMap* map, bool keep_history);

  const TCharSet32& Letters() const { return letters_; }
  const TCharMap& CharMap() const { return char_map_; }
  bool KeepHistory() const { return history_[kHistory] != nullptr; }

  // Replaces `keys`, whose memory serves word after word, by those of `word` and its end marker.
  void WordKeys(std::string_view word, RkIntArray& keys) const;

  // What `CombineFrom` with `boOr` does for the set of `numbers`, at a fraction of the cost.
  void AddNumbers(int32_t key, std::span<const int32_t> numbers);

  // The numbers that match, as a temporary set. Null for a pattern that asks nothing, and when
  // `progress` stops the search.
  Ref<IRkBitArray> Search(std::string_view pattern, const TPercentCallBack& progress);

  // The text that is indexed for a field: its words, each ended by a zero, up to 255 characters.
  std::string ValuesToString(uint8_t field_type, TIndexValues values) const;

  // The words of `text`, with a zero between each two.
  virtual std::string NormalizeValue(std::string_view text) const;
  virtual std::string FieldToString(uint8_t field_type, ByteView value) const;

  void UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                    TIndexValues new_values) override;
  void UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) override;

  // Neither is stored. The first turns a field of any type into text; without it only short
  // strings can be indexed. The second computes the one short string of a counted index.
  std::function<std::string(uint8_t field_type, ByteView value)> ValueCallback;
  TCountValEvent CountVal;

 protected:
  void CheckUpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                         TIndexValues new_values) const override;
  void CheckUpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) const override;

 private:
  // The files of `EntryChains`, in the order of their IDs in the start packet.
  enum HistoryFile : uint8_t { kHistory, kHistoryNext, kHistoryHead, kHistoryFileCount };
  // Saving, copying and erasing take them in this order.
  static constexpr std::array kHistoryFilesInSaveOrder = {kHistoryHead, kHistoryNext, kHistory};

  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;
  void ReplayEntry(ByteCursor& journal) override;

  bool TakesAsText(uint8_t field_type) const;
  TBitStorageHashe& HashedSets() const;
  void OpenHistory(ByteView packet);
  template <class IdOf>
  void FillStartPacket(ByteSpan packet, int32_t lock_header, IdOf id_of);

  void UpdateWords(int32_t rec, std::string_view old_text, std::string_view new_text);
  void UpdateDiff(int32_t rec, std::string_view old_text, std::string_view new_text);
  void PostWord(std::string_view word, int32_t number, bool add);
  void PostKey(int32_t key, int32_t number, bool add);
  void JournalText(int32_t number, std::string_view text);

  TCharMap char_map_{};
  TCharSet32 letters_;
  std::array<Ref<VirtualFile>, kHistoryFileCount> history_;  // all or none
};

}  // namespace rkdb
