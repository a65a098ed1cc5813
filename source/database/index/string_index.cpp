/*
 * Files the characters of a text as bit sets keyed by character and position, and answers searches
 * by lending those sets to the pattern search. On the way in, values become normalized text, in
 * which end markers close the words. In single-word mode a bit stands for a row, in multi-word
 * mode for an entry that EntryChains ties to its row. Mode and character set are persisted along
 * with the sets, since the bits make sense only under the rules by which they were filed.
 */
#include "database/index/string_index.h"

#include <algorithm>
#include <utility>

#include "database/index/traversal.h"
#include "frame/errors.h"
#include "storage/bitsets/persist_bit_array.h"
#include "words/char_keys.h"
#include "words/entry_chains.h"

namespace rkdb {
namespace {

// Whatever can be seen and has no meaning in a pattern.
TCharSet32 SingleWordChars() {
  TCharSet32 chars;
  // The counter is an int because a uint8_t could never pass UINT8_MAX, and the loop would not
  // end.
  for (int c = ' ' + 1; c <= UINT8_MAX; ++c) chars.Include(static_cast<uint8_t>(c));
  for (const char c : {kAnyRun, kOneEditMark, kExactCaseMark}) chars.Exclude(c);
  return chars;
}

// The words of a text in canonical characters, each followed by an end marker.
std::string NormalizeIndexText(std::string text, const RkCharset& charset) {
  size_t length = 0;  // of the result, which overwrites what has been read
  for (const uint8_t c : text) {
    const uint8_t canonical = charset.CanonicalMap[c];
    const char kept = charset.WordChars.Contains(canonical) ? canonical : kEndMarker;
    const bool in_word = length != 0 && text[length - 1] != kEndMarker;
    // Leading separators vanish and a run of them leaves one marker. Where comma and blank are not
    // word characters, ", ab, c" is kept as "ab", marker, "c", and the last marker follows below.
    if (kept != kEndMarker || in_word) text[length++] = kept;
  }
  text.resize(length);
  // Only the last word can lack its marker. The text may grow by one here: "ab" goes from two
  // characters to three.
  if (length != 0 && text.back() != kEndMarker) text.push_back(kEndMarker);
  return text;
}

// The elements of an array are kept apart by end markers.
std::string ValueToIndexText(const Ref<IRkDBDataObject>& data) {
  std::string text;
  ForEachIndexedValue(data, [&](Variant value) {
    text += std::move(value).ToString();
    text += kEndMarker;
  });
  return text;
}

// Without blanks and control characters at either end.
std::string_view Trim(std::string_view text) {
  // Taking the character as unsigned keeps bytes from 0x80 on from being negative and passing for
  // blanks.
  const auto is_space = [](uint8_t c) { return c <= ' '; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The patterns in a text, in canonical characters as far as they have any.
RkStrArray PatternsOf(std::string_view text, const RkCharset& charset) {
  RkStrArray patterns;
  // An empty text has no blank and so gives one empty pattern, while blanks alone give no pattern.
  if (text.find(' ') == std::string_view::npos) {
    patterns.emplace_back(text);
  } else {
    while (!(text = Trim(text)).empty()) {
      const std::string_view word = text.substr(0, text.find(' '));
      // Only a blank ends a word, so a tab may still cling to its end and is trimmed here. The
      // word cannot become empty, since the trimmed text starts with a visible character; this
      // also means that each round moves forward.
      patterns.emplace_back(Trim(word));
      text.remove_prefix(word.size());
    }
  }
  for (std::string& pattern : patterns) {
    for (char& c : pattern) {
      const uint8_t canonical = charset.CanonicalMap[static_cast<uint8_t>(c)];
      // A character that maps to 0 has no canonical form and stays as typed.
      if (canonical != 0) c = static_cast<char>(canonical);
    }
  }
  return patterns;
}

Ref<IRkBitArray> SearchWords(const SearchSource& source, const RkStrArray& patterns,
                             const TPercentCallBack& progress) {
  Ref<IRkBitArray> result;
  for (const std::string& pattern : patterns) {
    // Further patterns can only narrow the result, so an empty one is final.
    if (result && result->Count() == 0) break;
    const Ref<IRkBitArray> rows = SearchPattern(source, pattern, progress);
    // Null is passed on at once and not taken for an empty set.
    if (!rows) return nullptr;
    result = result ? result->Combine(rows, boAnd) : rows;
  }
  return result;
}

}  // namespace

RkStringIndex::RkStringIndex(Ref<IRkPacketStorage> storage, int32_t id)
    : RkIndex(std::move(storage), id) {}

RkStringIndex::RkStringIndex(Ref<IRkPacketStorage> storage, RkIndexAccessInfo access_info)
    : RkIndex(std::move(storage), std::move(access_info)), charset_(RkDefaultCharset()) {
  for (const std::string& param : AccessInfo().Params) {
    RaiseFmtIf(param != "SingleWord", "Invalid parameter for string index: \"%s\"", param);
  }
  // The loop has let only "SingleWord" through, so any parameter at all means single-word mode.
  multi_word_ = AccessInfo().Params.empty();
  if (!multi_word_) charset_.WordChars = SingleWordChars();
}

void RkStringIndex::OnPersistAction(RkPersistAction& action) {
  const bool loading = action.Kind() == paLoad;
  RkIndex::OnPersistAction(action);
  action.PersistChild(bit_storage_);
  // The character set travels in a stored form: filled from the member beforehand, and turned back
  // into it only when loading.
  StoredCharset charset = StoreCharset(charset_);
  action.PersistValue(charset);
  if (loading) charset_ = LoadCharset(charset);
  action.PersistValue(multi_word_);
  // The mode has to be known before this test, as the three entry files are stored for multi-word
  // mode only.
  if (!multi_word_) return;
  action.PersistChild(entry_rows_);
  action.PersistChild(entry_next_);
  action.PersistChild(row_first_entry_);
  // Its size is the number of entries, and so bounds every walk over them.
  RaiseIf(loading && !entry_rows_->IsDense(), "The entries of a string index are damaged");
}

void RkStringIndex::UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                              const Ref<IRkDBDataObject>& new_data) {
  const std::string old_text = NormalizeIndexText(ValueToIndexText(old_data), charset_);
  const std::string new_text = NormalizeIndexText(ValueToIndexText(new_data), charset_);
  // Comparing normalized texts ends changes here that do not matter to a search, such as a doubled
  // separator.
  if (old_text == new_text) return;
  if (multi_word_) {
    UpdateMultiWord(row_id, old_text, new_text);
  } else {
    UpdateSingleWord(row_id, old_text, new_text);
  }
}

// In both modes, a row that is older than the index counts as having no old text.
void RkStringIndex::UpdateSingleWord(int32_t row_id, std::string_view old_text,
                                     std::string_view new_text) {
  // One bit is enough to tell: a normalized text never starts with an end marker, so a row that
  // was filed has the bit of its first character at position 1.
  if (!old_text.empty() && !bit_storage_->GetBit(MakeCharKey(old_text.front(), 1, true), row_id)) {
    old_text = {};
  }
  ForEachKeyChange(old_text, new_text, charset_.FoldMap,
                   [&](int32_t key, bool value) { bit_storage_->SetBit(key, row_id, value); });
}

void RkStringIndex::UpdateMultiWord(int32_t row_id, std::string_view old_text,
                                    std::string_view new_text) {
  EntryChains chains(*entry_rows_, *row_first_entry_, *entry_next_,
                     RepeatedWords::kFirstKeepsEntry);
  // An old text is passed on only for a row that has entries, so Update is not asked to remove
  // words that were never filed.
  if (!old_text.empty() && !chains.KnowsRow(row_id)) old_text = {};
  // Bits are filed under the entry of the word, not under the row id, which keeps the characters
  // of different words in a row apart.
  const auto post = [this](std::string_view word, int32_t entry, bool value) {
    ForEachWordKey(word, charset_.FoldMap,
                   [&](int32_t key) { bit_storage_->SetBit(key, entry, value); });
  };
  RaiseIf(!chains.Update(row_id, old_text, new_text, post), kChainMismatchMessage);
}

Ref<IRkBitArray> RkStringIndex::Search(std::string_view text, RkDBStringIndexSearchMode mode,
                                       const TPercentCallBack& progress) {
  const Ref<RkIndex> keep_alive(this);
  // The search reads the sets through this object. EntryRows is null in single-word mode, where
  // the sets hold row ids already and need no step from entries to rows.
  const SearchSource source{.Sets = *this,
                            .FoldMap = charset_.FoldMap,
                            .Reach = charset_.MaxWordLen,
                            .EntryRows = entry_rows_};
  switch (mode) {
    case idx_smText:
      // Text mode passes the text on whole, blanks included; word mode splits it at blanks and
      // maps it to canonical characters first.
      return SearchPiece(source, {.Text = std::string(text)}, progress);
    case idx_smWords:
      return SearchWords(source, PatternsOf(text, charset_), progress);
  }
  RaiseMsg("Invalid search mode");
}

// From here on, the methods serve the pattern search, which sees the index only as character sets
// and asks for them by the same keys that updates file under.
bool RkStringIndex::HasKey(int32_t key) { return bit_storage_->HasKey(key); }

void RkStringIndex::CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) {
  bit_storage_->ApplyTo(key, target, op);
}

Ref<IRkBitArray> RkStringIndex::NewSet() { return RkAllocTemporaryBitArray(); }

}  // namespace rkdb
