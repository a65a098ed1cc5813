// Small things that make expectations read well.
#pragma once

#include <rkdb/rkdb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace rkdb {

inline constexpr std::string_view kNothingRaised = "(nothing raised)";

// The message of the `Error` that `call` raises; `kNothingRaised` when it returns.
template <class Error = Exception, class Call>
std::string Raised(Call&& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.what();
  }
  return std::string(kNothingRaised);
}

// The size of a long test: what the environment variable `name` says, or else `usual`.
inline int Setting(const char* name, int usual) {
  const char* text = std::getenv(name);
  return text ? std::stoi(text) : usual;
}

// Runs a statement that must succeed.
inline void Execute(IRkDBDatabase& db, std::string_view statement) {
  const std::string failure = db.ExecuteQuery(statement, false);
  if (!failure.empty()) throw Exception(failure);
}

// The bytes that pairs of hexadecimal digits stand for; blanks between the pairs are skipped.
inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t at = 0; (at = hex.find_first_not_of(' ', at)) != std::string_view::npos; at += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
  }
  return bytes;
}

inline std::vector<int32_t> Words(IRkDataFile& file) {
  std::vector<int32_t> words(file.HowLongs());
  file.Read(0, words.data(), file.Size());
  return words;
}

// Ascending.
inline std::vector<int32_t> Members(IRkBitArray& bits) { return Words(*bits.ToDataFile()); }

}  // namespace rkdb
