/*
 * Builds the data of a run by drawing it from one seeded generator, so the same word list, scale
 * and standard library give the same data. Dataset's constructor fills its fields in a fixed
 * order, and each draw moves the generator on: a draw added, dropped or moved changes what is
 * drawn after it. Ids and keys are picked from `rows`, which therefore comes first.
 */
#include "dataset.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace bench {
namespace {

constexpr const char* kWordList = "/usr/share/dict/american-english";
constexpr size_t kDocumentSize = 100'000;
constexpr size_t kSetWords = (1 << 22) / 64;

class Generator {
 public:
  Generator() {
    std::ifstream list(kWordList);
    for (std::string word; std::getline(list, word);) {
      const bool plain = std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; });
      // Four letters at least, so that the prefixes and infixes cut from a word have their full
      // three: "whale" gives "wha" and "hal".
      if (plain && word.size() >= 4) vocabulary_.push_back(word);
    }
    if (vocabulary_.empty()) throw std::runtime_error(std::string("Cannot read ") + kWordList);
    std::ranges::shuffle(vocabulary_, random_);
  }

  uint64_t Bits() { return random_(); }
  int32_t Below(size_t limit) { return static_cast<int32_t>(random_() % limit); }

  // A few words are common and most are rare.
  const std::string& Word() {
    // With n words, n to the power u runs from 1 to just below n. For n = 10,000 a u of 0.5 gives
    // index 99, so about half of the draws fall on the first hundred words.
    const double u = std::uniform_real_distribution<>()(random_);
    return vocabulary_[static_cast<size_t>(std::pow(vocabulary_.size(), u)) - 1];
  }

  Row NewRow() {
    Row row{Below(100), Below(10), {}, Word()};
    for (int i = 0; i < 16; ++i) row.key += "0123456789abcdef"[Below(16)];
    for (int i = 1; i < 5; ++i) row.title += ' ' + Word();
    return row;
  }

 private:
  std::mt19937_64 random_{2024};
  std::vector<std::string> vocabulary_;
};

template <class Make>
auto Repeat(size_t count, Make make) {
  std::vector<decltype(make())> items(count);
  std::ranges::generate(items, make);
  return items;
}

std::string InsertStatement(int32_t id, const Row& row) {
  // The texts need no escaping: a key is hex digits, a title is the letters a to z and spaces.
  return "INSERT INTO T VALUES (" + std::to_string(id) + ", " + std::to_string(row.cat) + ", " +
         std::to_string(row.region) + ", '" + row.key + "', '" + row.title + "')";
}

}  // namespace

Dataset::Dataset(double scale) {
  const auto scaled = [scale](int32_t size) {
    // At scale 0.01 the 50 infixes would come to 0, and 5 are made instead.
    return std::max(5, static_cast<int32_t>(size * scale));
  };
  Generator generator;

  rows = Repeat(scaled(1'000'000), [&] { return generator.NewRow(); });
  indexed_rows = scaled(200'000);
  commits = scaled(10'000);
  markings = scaled(100);
  combinations = scaled(2'000);

  const auto any_id = [&] { return 1 + generator.Below(rows.size()); };
  read_ids = Repeat(scaled(1'000'000), any_id);
  update_ids = Repeat(scaled(200'000), any_id);
  auto id = static_cast<int32_t>(rows.size());
  statements = Repeat(scaled(100'000), [&] { return InsertStatement(++id, generator.NewRow()); });

  // Drawn from the rows that the indexed table holds, so each key is there to be found.
  keys = Repeat(scaled(50'000), [&] { return rows[generator.Below(indexed_rows)].key; });
  filters = Repeat(scaled(500), [&] { return generator.NewRow(); });
  words = Repeat(scaled(2'000), [&] { return generator.Word(); });
  prefixes = Repeat(scaled(500), [&] { return generator.Word().substr(0, 3); });
  infixes = Repeat(scaled(50), [&] { return generator.Word().substr(1, 3); });

  while (document.size() < kDocumentSize) document += generator.Word() + ' ';
  marked_words = {generator.Word(), generator.Word(), generator.Word().substr(0, 3) + '*'};

  left_set = Repeat(kSetWords, [&] { return generator.Bits(); });
  right_set = Repeat(kSetWords, [&] { return generator.Bits(); });
}

}  // namespace bench
