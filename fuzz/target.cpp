/*
 * Finds a target by its name, runs single inputs on it, and aborts the program when a promise is
 * broken. `StartTarget` must come first, as it initialises the library that `RunInput` uses.
 */
#include "target.h"

#include <cstdio>
#include <cstdlib>

#include "storage/temporary_storage.h"
#include "support/log_capture.h"

namespace rkdb {

const FuzzTarget& StartTarget(std::string_view name) {
  RkDBInitialize("");
  for (const FuzzTarget* target :
       {&kDatabaseFileTarget, &kDbqlTarget, &kMarkingTarget, &kOlderContainerTarget,
        &kPropertiesTarget, &kRemoteClientTarget, &kRemoteServerTarget, &kTableUpdateTarget}) {
    if (target->name == name) return *target;
  }
  Require(false, "a target has the name that is asked for");
  std::abort();
}

void RunInput(const FuzzTarget& target, std::string_view input) {
  const LogCapture log;  // without a logger, no line would be formatted
  IRkPacketStorage& temporary = *RkGetTemporaryPacketStorage(true);
  // Counted beforehand, so that packets already there are not blamed on this input.
  const int32_t packets = temporary.GetPacketCount();
  target.run(input);
  Require(temporary.GetPacketCount() == packets, "no temporary packet is left behind");
}

void Require(bool holds, std::string_view promise) {
  if (holds) return;
  std::fprintf(stderr, "Broken promise: %s\n", std::string(promise).c_str());
  std::abort();
}

std::vector<std::string_view> SplitParts(std::string_view input, size_t least) {
  std::vector<std::string_view> parts;
  for (size_t end; (end = input.find(kPartSeparator)) != std::string_view::npos;) {
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + kPartSeparator.size());
  }
  parts.push_back(input);
  // Only ever adds parts: "a\n--\nb" with `least` 3 gives "a", "b" and an empty one. An empty
  // input is one empty part.
  if (parts.size() < least) parts.resize(least);
  return parts;
}

std::string JoinParts(const Inputs& parts) {
  std::string input;
  for (const std::string& part : parts) {
    // Compares addresses, not texts, so a later part equal to the first still gets its separator.
    if (&part != &parts.front()) input += kPartSeparator;
    input += part;
  }
  return input;
}

}  // namespace rkdb
