// How the character-position index follows the changes of records.

#include <string>

#include "frame/errors.h"
#include "fulltext/engine/indexes/char_position_index.h"
#include "fulltext/engine/useful.h"
#include "words/char_keys.h"
#include "words/entry_chains.h"

namespace rkdb {

std::string TQelIndexV01::NormalizeValue(std::string_view text) const {
  // The text is cut before it is filtered, so characters that the filter drops count towards the
  // limit too.
  return FilterByCharSet(text.substr(0, kMaxShortString), letters_, kEndMarker);
}

bool TQelIndexV01::TakesAsText(uint8_t field_type) const {
  return ValueCallback || field_type == kShortStringField;
}

std::string TQelIndexV01::FieldToString(uint8_t field_type, ByteView value) const {
  if (ValueCallback) return ValueCallback(field_type, value);
  if (!TakesAsText(field_type)) RaiseIncorrectFieldType(*this, field_type);
  return std::string(ShortStringValue(value));
}

// If the letters include a to z but no space, "red fox" and "owl" become red, fox and owl with a
// zero after each, 12 characters. A value without words adds nothing, not even a zero. The final
// cut can fall inside a word and drop its end marker.
std::string TQelIndexV01::ValuesToString(uint8_t field_type, TIndexValues values) const {
  std::string text;
  for (const ByteView value : values) {
    const std::string words = NormalizeValue(FieldToString(field_type, value));
    if (!words.empty()) text.append(words).push_back(kEndMarker);
  }
  return text.substr(0, kMaxShortString);
}

void TQelIndexV01::CheckUpdateValues(int32_t /*rec*/, uint8_t field_type, TIndexValues old_values,
                                     TIndexValues new_values) const {
  // Without any values there is nothing to convert, so the field type does not matter then.
  const bool has_values = !old_values.empty() || !new_values.empty();
  if (has_values && !TakesAsText(field_type)) RaiseIncorrectFieldType(*this, field_type);
}

void TQelIndexV01::CheckUpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                     ByteView /*new_record*/) const {
  CheckCountValAssigned(*this, CountVal);
}

void TQelIndexV01::UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) {
  // One value with room for a short string: its length byte and up to 255 characters.
  constexpr CountedValues::Shape kOneText{1, kMaxShortString + 1};
  const CountedValues old_values(*this, CountVal, kOneText, kOldRecord, rec, old_record);
  const CountedValues new_values(*this, CountVal, kOneText, kNewRecord, rec, new_record);
  UpdateValues(rec, kShortStringField, old_values.Values(), new_values.Values());
}

void TQelIndexV01::UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                TIndexValues new_values) {
  CheckUpdateAllowed(new_values);
  const std::string old_text = ValuesToString(field_type, old_values);
  const std::string new_text = ValuesToString(field_type, new_values);
  // Compares the normalized texts, so a change that touches only dropped characters costs no
  // update.
  if (old_text == new_text) return;
  // History is tested before deferral because its chains must follow each change at once. Only the
  // posting of keys can wait, and PostWord decides that for each word.
  if (KeepHistory()) {
    UpdateWords(rec, old_text, new_text);
  } else if (Deferring()) {
    JournalText(rec, old_text);
  } else {
    UpdateDiff(rec, old_text, new_text);
  }
}

void TQelIndexV01::UpdateDiff(int32_t rec, std::string_view old_text, std::string_view new_text) {
  ForEachKeyChange(old_text, new_text, char_map_,
                   [&](int32_t key, bool add) { PostKey(key, rec, add); });
}

void TQelIndexV01::UpdateWords(int32_t rec, std::string_view old_text, std::string_view new_text) {
  // The head file comes before the next file here, unlike in the enumeration.
  EntryChains chains(*history_[kHistory]->Data(), *history_[kHistoryHead]->Data(),
                     *history_[kHistoryNext]->Data(), RepeatedWords::kAllKeepEntries);
  const bool chain_matches = chains.Update(
      rec, old_text, new_text,
      [this](std::string_view word, int32_t slot, bool add) { PostWord(word, slot, add); });
  // A mismatch means that the stored chain does not describe the old text.
  Assert(chain_matches, kChainMismatchMessage);
}

void TQelIndexV01::PostWord(std::string_view word, int32_t number, bool add) {
  // The journal takes the whole word instead of its keys, which are derived at replay from the
  // character map of that time.
  if (Deferring()) return JournalText(number, word);
  ForEachWordKey(word, char_map_, [&](int32_t key) { PostKey(key, number, add); });
}

void TQelIndexV01::PostKey(int32_t key, int32_t number, bool add) {
  if (BulkLoading()) return AddToBulk(UpdateCode(key, add ? kAddition : kRemoval), number);
  SetBit(key, number, add);
}

// An entry is a four-byte number, a length byte and the characters: "fox" takes 8 bytes. One
// length byte suffices because ValuesToString limits the text to 255 characters, and a word is
// part of such a text.
void TQelIndexV01::JournalText(int32_t number, std::string_view text) {
  std::string entry;
  AppendLE<int32_t>(entry, number);
  AppendLE<uint8_t>(entry, static_cast<uint8_t>(text.size()));
  AppendToJournal(entry.append(text));
}

// Entries carry no action: replay takes each text as removed, either as one word of a slot or as a
// record's whole text. Deferral must be over by then, or PostWord would journal the word again.
void TQelIndexV01::ReplayEntry(ByteCursor& journal) {
  const auto number = journal.Read<int32_t>();
  const std::string_view text = AsChars(journal.Take(journal.Read<uint8_t>()));
  if (KeepHistory()) return PostWord(text, number, false);
  UpdateDiff(number, text, {});
}

}  // namespace rkdb
