#pragma once

#include <rkdb/data_file.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace rkdb {

inline constexpr std::string_view kChainMismatchMessage = "Mt for deleted - incorrect";

// Which occurrences of a word that both texts repeat keep their entries in an update.
enum class RepeatedWords : uint8_t { kFirstKeepsEntry, kAllKeepEntries };

// Gives each word of each row a number of its own, its entry, so that an index can file every word
// from position 1. A text here is a list of words, each followed by an end marker.
//
// It borrows three files of 32-bit words, and trusts nothing that it reads from them:
//   entry_rows       word e is the row that has, or last had, entry e; entries count from 1
//   row_first_entry  word r is the entry of the first word of row r, and stale when the row has no
//                    words; word 0 is the first free entry
//   entry_next       word e is the entry of the row's next word, or the next free one; 0 at the end
class EntryChains {
 public:
  // Sets or clears the keys of a word, which comes without its end marker.
  using PostWord = std::function<void(std::string_view word, int32_t entry, bool value)>;

  EntryChains(IRkDataFile& entry_rows, IRkDataFile& row_first_entry, IRkDataFile& entry_next,
              RepeatedWords repeated_words)
      : entry_rows_(entry_rows),
        row_first_entry_(row_first_entry),
        entry_next_(entry_next),
        repeated_words_(repeated_words) {}

  // Whether the row has ever had a word.
  bool KnowsRow(int32_t row);

  // Posts the words that are gone and then those that are new; the others keep their entries.
  // False, with nothing posted, when the row's chain is not that of `old_text`.
  [[nodiscard]] bool Update(int32_t row, std::string_view old_text, std::string_view new_text,
                            const PostWord& post);

 private:
  struct Word {
    std::string_view text;
    int32_t entry = 0;
    bool kept = false;  // is in both texts, under one entry
  };
  using Words = std::vector<Word>;

  static Words SplitWords(std::string_view text);

  void RebuildChainsIfMissing();
  bool ReadChain(int32_t row, Words& words);
  void KeepEntries(Words& old_words, Words& new_words) const;
  void AssignEntries(const Words& old_words, Words& new_words);
  void WriteChain(int32_t row, const Words& words);

  IRkDataFile& entry_rows_;
  IRkDataFile& row_first_entry_;
  IRkDataFile& entry_next_;
  RepeatedWords repeated_words_;
};

}  // namespace rkdb
