#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dataset.h"

namespace bench {

// A digest of all that a workload read, by which the two contenders' answers are compared.
class Answer {
 public:
  void Add(int64_t number) { digest_ = digest_ * 1'000'003 + static_cast<uint64_t>(number); }

  // Looks only at the ends, so that the timing is of the contender and not of this.
  void Add(std::string_view text) {
    Add(text.empty() ? 0 : std::ssize(text) << 16 | text.front() << 8 | text.back());
  }

  void AddWhole(std::string_view text) {
    Add(static_cast<int64_t>(std::hash<std::string_view>()(text)));
  }

  friend bool operator==(const Answer&, const Answer&) = default;

 private:
  uint64_t digest_ = 0;
};

// One engine doing the workloads. Each is one transaction, unless it says otherwise.
class Contender {
 public:
  virtual ~Contender() = default;

  // Starts over with the empty table T (Id, Cat, Region, Key, Title) in a new file.
  virtual void CreateTable(const std::string& file_name, bool indexed) = 0;

  // Readies what the workloads from `Key` on need; not timed.
  virtual void PrepareQueries() = 0;

  // Appends `count` rows.
  virtual void Insert(int32_t count) = 0;

  virtual void Read(Answer& answer) = 0;
  virtual void Scan(Answer& answer) = 0;
  virtual void Update() = 0;
  virtual void Statement() = 0;
  virtual void Commit() = 0;  // a transaction for each row

  virtual void Key(Answer& answer) = 0;
  virtual void Filter(Answer& answer) = 0;
  virtual void Word(Answer& answer) = 0;
  virtual void Prefix(Answer& answer) = 0;
  virtual void Contains(Answer& answer) = 0;
  virtual void Mark(Answer& answer) = 0;
  virtual void Combine(Answer& answer) = 0;
};

using ContenderFactory = std::unique_ptr<Contender> (*)(const Dataset& data);

std::unique_ptr<Contender> MakeRkdbContender(const Dataset& data);
std::unique_ptr<Contender> MakeSqliteContender(const Dataset& data);

}  // namespace bench
