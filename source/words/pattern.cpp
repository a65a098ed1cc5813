/*
 * Cuts a pattern in a single pass, the stars on either side of a stretch of text deciding its
 * kind.
 */
#include "words/pattern.h"

#include <utility>

namespace rkdb {
namespace {

PieceKind KindOf(bool star_before, bool star_after) {
  if (star_before) return star_after ? PieceKind::kContains : PieceKind::kSuffix;
  return star_after ? PieceKind::kPrefix : PieceKind::kWholeWord;
}

}  // namespace

std::vector<PatternPiece> ParsePattern(std::string_view pattern) {
  PatternPiece piece;
  while (pattern.starts_with(kExactCaseMark) || pattern.starts_with(kOneEditMark)) {
    (pattern.front() == kExactCaseMark ? piece.ExactCase : piece.OneEdit) = true;
    pattern.remove_prefix(1);
  }

  std::vector<PatternPiece> pieces;
  bool star_before = false;
  const auto end_piece = [&](bool star_after) {
    // Stars without text between them make no piece, and the leading marks wait for the first one
    // that has text.
    if (piece.Text.empty()) return;
    // One edit overrides a star in front: "~*ab" gives the whole word "ab", not a suffix.
    piece.Kind = KindOf(star_before && !piece.OneEdit, star_after);
    pieces.push_back(std::exchange(piece, {}));
  };
  for (const char c : pattern) {
    if (c == kAnyRun) {
      end_piece(true);
      star_before = true;
    } else if (c != kOneEditMark) {
      piece.Text.push_back(c);
    }
  }
  end_piece(false);
  return pieces;
}

}  // namespace rkdb
