// A fuzz target is one way by which outside bytes reach the library. Whatever the bytes, the
// library must give a result or an `Exception`.
#pragma once

#include <rkdb/rkdb.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rkdb {

using Inputs = std::vector<std::string>;

struct FuzzTarget {
  std::string_view name;
  Inputs (*make_seeds)();  // sound inputs to start from
  void (*run)(std::string_view input);
};

extern const FuzzTarget kDatabaseFileTarget;
extern const FuzzTarget kDbqlTarget;
extern const FuzzTarget kMarkingTarget;
extern const FuzzTarget kOlderContainerTarget;
extern const FuzzTarget kPropertiesTarget;
extern const FuzzTarget kRemoteClientTarget;
extern const FuzzTarget kRemoteServerTarget;
extern const FuzzTarget kTableUpdateTarget;

// Sets the library up. Aborts when there is no such target.
const FuzzTarget& StartTarget(std::string_view name);

// Aborts when the input raises past the target, or leaves packets in the temporary storage.
void RunInput(const FuzzTarget& target, std::string_view input);

// Aborts, naming the promise, unless it holds.
void Require(bool holds, std::string_view promise);

// For a step that may be refused. False when it was.
template <class Step>
bool Try(Step&& step) {
  try {
    step();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// An input of several parts has a line of two hyphens between them.
inline constexpr std::string_view kPartSeparator = "\n--\n";

// At least `least` parts; the missing ones are empty.
std::vector<std::string_view> SplitParts(std::string_view input, size_t least = 1);
std::string JoinParts(const Inputs& parts);

}  // namespace rkdb
