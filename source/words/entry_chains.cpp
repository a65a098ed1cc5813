#include "words/entry_chains.h"

#include <rkdb/table.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/bytes.h"
#include "words/char_keys.h"

namespace rkdb {
namespace {

// A data file cannot hold this word.
constexpr int32_t kEntryLimit = std::numeric_limits<int32_t>::max() / kWordSize;

// The word of `row_first_entry` that starts the chain of free entries.
constexpr int32_t kFreeChain = 0;

void CheckFreeChain(bool sound) { RaiseIf(!sound, "The chain of free index entries is damaged"); }

bool AreDistinct(RkIntArray numbers) {
  std::ranges::sort(numbers);
  return std::ranges::adjacent_find(numbers) == numbers.end();
}

// Writes words of a file, neighbours in one call: the entries of a new row follow one another.
class WordWriter {
 public:
  explicit WordWriter(IRkDataFile& file) : file_(file) {}

  void Set(int32_t index, int32_t value) {
    if (index != first_ + count_ || count_ == Count32(values_)) Flush();
    if (count_ == 0) first_ = index;
    values_[count_++] = value;
  }

  void Flush() {
    if (count_ != 0) file_.Write(first_ * kWordSize, values_.data(), count_ * kWordSize);
    count_ = 0;
  }

 private:
  IRkDataFile& file_;
  int32_t first_ = 0;
  int32_t count_ = 0;
  std::array<int32_t, 64> values_;
};

}  // namespace

bool EntryChains::KnowsRow(int32_t row) {
  RebuildChainsIfMissing();
  return row_first_entry_.GetLong(row) != 0;
}

bool EntryChains::Update(int32_t row, std::string_view old_text, std::string_view new_text,
                         const PostWord& post) {
  CheckRange(row, 1, kMaxRowId);
  RebuildChainsIfMissing();
  Words old_words = SplitWords(old_text);
  Words new_words = SplitWords(new_text);
  if (!old_words.empty()) {
    if (!ReadChain(row, old_words)) return false;
    KeepEntries(old_words, new_words);
  }
  AssignEntries(old_words, new_words);
  WriteChain(row, new_words);
  for (const Word& word : old_words) {
    if (!word.kept) post(word.text, word.entry, false);
  }
  for (const Word& word : new_words) {
    if (!word.kept) post(word.text, word.entry, true);
  }
  return true;
}

// A text that was cut short may lack its last end marker. No word starts at its last character.
EntryChains::Words EntryChains::SplitWords(std::string_view text) {
  Words words;
  words.reserve(std::ranges::count(text, kEndMarker));
  while (text.size() > 1) {
    const std::string_view word = text.substr(0, text.find(kEndMarker));
    if (!word.empty()) words.push_back({word});
    text.remove_prefix(std::min(word.size() + 1, text.size()));
  }
  return words;
}

// An older file has entries but no chains. Its entries were handed out in the order of each row's
// words, so each chain is built lowest entry first: the walk of an update pairs them up in order.
void EntryChains::RebuildChainsIfMissing() {
  if (entry_next_.Size() > kWordSize || entry_rows_.Size() <= kWordSize) return;
  const int32_t end = entry_rows_.HowLongs();
  for (int32_t entry = 1; entry < end; ++entry) {
    CheckRange(entry_rows_.GetLong(entry), 1, kMaxRowId);
  }
  row_first_entry_.Truncate(0);
  entry_next_.Truncate(0);
  for (int32_t entry = end - 1; entry >= 1; --entry) {
    const int32_t row = entry_rows_.GetLong(entry);
    entry_next_.SetLong(entry, row_first_entry_.GetLong(row));
    row_first_entry_.SetLong(row, entry);
  }
}

// The words bound the walk, so a chain that loops merely fails to end with them.
bool EntryChains::ReadChain(int32_t row, Words& words) {
  int32_t entry = row_first_entry_.GetLong(row);
  for (Word& word : words) {
    if (entry <= 0 || entry_rows_.GetLong(entry) != row) return false;
    word.entry = entry;
    entry = entry_next_.GetLong(entry);
  }
  return entry == 0;
}

void EntryChains::KeepEntries(Words& old_words, Words& new_words) const {
  // Equal words stay in the order of the text, so those among them that are kept come first.
  std::vector<Word*> sorted;
  sorted.reserve(old_words.size());
  for (Word& word : old_words) sorted.push_back(&word);
  std::ranges::sort(sorted, {}, [](Word* word) { return std::pair(word->text, word); });

  const bool skip_kept = repeated_words_ == RepeatedWords::kAllKeepEntries;
  for (Word& word : new_words) {
    const auto found = std::ranges::partition_point(sorted, [&](const Word* old) {
      return old->text < word.text || (skip_kept && old->kept && old->text == word.text);
    });
    if (found == sorted.end() || (*found)->text != word.text || (*found)->kept) continue;
    (*found)->kept = true;
    word = **found;
  }
}

// A new word takes the entry freed last, or else one beyond the end. Nothing is written until the
// free chain has proved sound.
void EntryChains::AssignEntries(const Words& old_words, Words& new_words) {
  RkIntArray gone;
  RkIntArray reused;  // all that existed before; a free chain that runs wild meets one again
  for (const Word& word : old_words) {
    reused.push_back(word.entry);
    if (!word.kept) gone.push_back(word.entry);
  }

  const int32_t end = std::max(entry_rows_.HowLongs(), 1);
  const int32_t first_free = row_first_entry_.GetLong(kFreeChain);
  int32_t free = first_free;
  int32_t fresh = end;
  for (Word& word : new_words) {
    if (word.kept) continue;
    if (!gone.empty()) {
      word.entry = gone.back();
      gone.pop_back();
    } else if (free != 0) {
      CheckFreeChain(free > 0 && free < end);
      word.entry = std::exchange(free, entry_next_.GetLong(free));
      reused.push_back(word.entry);
    } else {
      RaiseIf(fresh >= kEntryLimit, "The index has too many entries");
      word.entry = fresh++;
    }
  }
  if (free != 0) reused.push_back(free);
  CheckFreeChain(AreDistinct(std::move(reused)));

  for (const int32_t entry : gone) entry_next_.SetLong(entry, std::exchange(free, entry));
  if (free != first_free) row_first_entry_.SetLong(kFreeChain, free);
}

void EntryChains::WriteChain(int32_t row, const Words& words) {
  if (words.empty()) return;
  WordWriter rows(entry_rows_);
  WordWriter links(entry_next_);
  for (size_t i = 0; i < words.size(); ++i) {
    if (!words[i].kept) rows.Set(words[i].entry, row);
    links.Set(words[i].entry, i + 1 < words.size() ? words[i + 1].entry : 0);
  }
  rows.Flush();
  links.Flush();
  row_first_entry_.SetLong(row, words.front().entry);
}

}  // namespace rkdb
