#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rkdb {

inline constexpr char kAnyRun = '*';
inline constexpr char kAnyChar = '?';
inline constexpr char kExactCaseMark = '#';
inline constexpr char kOneEditMark = '~';

// Where in a word a piece must stand.
enum class PieceKind : uint8_t { kWholeWord, kPrefix, kContains, kSuffix };

// What a pattern has between two stars.
struct PatternPiece {
  std::string Text;
  PieceKind Kind = PieceKind::kWholeWord;
  bool ExactCase = false;
  bool OneEdit = false;  // only for a whole word or a prefix

  friend bool operator==(const PatternPiece&, const PatternPiece&) = default;
};

// Cuts a pattern at its stars. Leading marks apply to the first piece; any other "~" is dropped. A
// pattern of nothing but marks and stars has no pieces.
std::vector<PatternPiece> ParsePattern(std::string_view pattern);

}  // namespace rkdb
