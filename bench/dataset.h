// The data of one benchmark run: the same for both contenders, and for every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Row {
  int32_t cat;
  int32_t region;
  std::string key;
  std::string title;
};

struct Dataset {
  // `scale` multiplies every size; 1 is the full run.
  explicit Dataset(double scale);

  // Beyond the last row the content starts again.
  const Row& RowOf(int32_t id) const { return rows[(id - 1) % rows.size()]; }

  std::vector<Row> rows;
  int32_t indexed_rows;
  int32_t commits;
  int32_t markings;
  int32_t combinations;

  std::vector<int32_t> read_ids;
  std::vector<int32_t> update_ids;      // the i-th gets the content of row i + 1
  std::vector<std::string> statements;  // INSERT texts, for the ids that follow `rows`
  std::vector<std::string> keys;
  std::vector<Row> filters;  // only `cat` and `region` count
  std::vector<std::string> words;
  std::vector<std::string> prefixes;
  std::vector<std::string> infixes;

  std::string document;
  std::vector<std::string> marked_words;  // the last one ends in "*"

  std::vector<uint64_t> left_set;
  std::vector<uint64_t> right_set;
};

}  // namespace bench
