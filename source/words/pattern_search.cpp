#include "words/pattern_search.h"

#include <string>
#include <utility>
#include <vector>

#include "frame/progress.h"
#include "words/char_keys.h"

namespace rkdb {
namespace {

bool IsEmpty(const Ref<IRkBitArray>& set) { return set->Count() == 0; }

// The search for one piece. Its characters are numbered from 1, like the positions in a word.
class PieceSearch {
 public:
  PieceSearch(const SearchSource& source, const PatternPiece& piece,
              const TPercentCallBack& progress)
      : source_(source), sets_(source.Sets), piece_(piece), progress_(progress), text_(piece.Text) {
    if (piece.Kind == PieceKind::kWholeWord || piece.Kind == PieceKind::kSuffix) {
      text_.push_back(kEndMarker);
    }
    length_ = std::ssize(text_);
  }

  // Null when stopped.
  Ref<IRkBitArray> Run() {
    if (piece_.OneEdit) {
      SearchOneError();
    } else {
      SearchPlain();
    }
    if (stopped_) return nullptr;
    return result_ ? result_ : sets_.NewSet();
  }

 private:
  // Tries the piece at each position where it may start, the last one first.
  void SearchPlain() {
    const bool anchored = piece_.Kind == PieceKind::kWholeWord || piece_.Kind == PieceKind::kPrefix;
    const int64_t starts = anchored ? 1 : source_.Reach - length_ + 1;
    for (int64_t tried = 0; tried < starts && !stopped_; ++tried) {
      const int64_t shift = starts - tried - 1;
      // Nobody can tell that a start was skipped, unless its steps are reported.
      if (progress_ || HasAllKeys(shift)) AddToResult(MatchAt(shift, tried, starts));
    }
    Stops(100);  // is reported even after a stop, which it cannot undo
  }

  bool HasAllKeys(int64_t shift) const {
    for (int64_t i = length_; i >= 1; --i) {
      if (!IsWildcard(i) && !sets_.HasKey(Key(i, shift))) return false;
    }
    return true;
  }

  // What has the piece `shift` positions from the start of a word; null for nothing.
  Ref<IRkBitArray> MatchAt(int64_t shift, int64_t tried, int64_t starts) {
    const auto stops_at = [&](int64_t i) {
      return progress_ && Stops(RoundedShare(tried * length_ + i, starts * length_, 99) + 1);
    };
    Ref<IRkBitArray> matches;
    for (int64_t i = 1; i <= length_; ++i) {
      if (stops_at(i)) return nullptr;
      if (IsWildcard(i)) continue;
      if (!Narrow(matches, Key(i, shift))) return nullptr;
      if (IsEmpty(matches)) {
        if (source_.ReportsStepAfterLastMatch && i < length_) stops_at(i + 1);
        return nullptr;
      }
    }
    return matches;
  }

  // A word is one edit away when it starts with the characters before some character of the piece,
  // and has those after it in their places, one place earlier or one later.
  void SearchOneError() {
    MatchHeads();
    if (piece_.Kind != PieceKind::kWholeWord && length_ > 2 && HasHead(length_ - 1)) {
      AddToResult(Head(length_ - 1)->Clone());
    }
    int64_t pass = 0;
    for (const int64_t shift : {0, -1, +1}) {
      if (!stopped_) MatchTails(shift, ++pass);
    }
  }

  void MatchHeads() {
    for (int64_t i = 1; i <= length_ && !stopped_; ++i) {
      // No edit leaves the whole text as the head.
      if (i < std::ssize(piece_.Text) && HasHead(i - 1)) {
        Ref<IRkBitArray> head = i == 1 ? nullptr : Head(i - 1)->Clone();
        if (Narrow(head, Key(i, 0)) && !IsEmpty(head)) heads_.push_back(std::move(head));
      }
      StopsInPass(0, i);
    }
  }

  void MatchTails(int64_t shift, int64_t pass) {
    Ref<IRkBitArray> tail;  // what has the characters after the i-th, shifted
    if (!Narrow(tail, Key(length_, shift))) return;
    for (int64_t i = length_ - 1; i >= 2; --i) {
      if (StopsInPass(pass, i)) return;
      if (HasHead(i - 1)) AddToResult(Head(i - 1)->Clone()->Combine(tail, boAnd));
      if (!Narrow(tail, Key(i, shift)) || IsEmpty(tail)) return;
    }
    AddToResult(std::move(tail));
  }

  // What starts with the first `count` characters.
  bool HasHead(int64_t count) const { return count <= std::ssize(heads_); }
  const Ref<IRkBitArray>& Head(int64_t count) const { return heads_[count - 1]; }

  bool IsWildcard(int64_t i) const { return text_[i - 1] == kAnyChar; }

  int32_t Key(int64_t i, int64_t shift) const {
    return SearchKey(text_[i - 1], i + shift, piece_.ExactCase, source_.FoldMap);
  }

  // Intersects `set`, where null is everything, with the set of `key`. False when that has none.
  bool Narrow(Ref<IRkBitArray>& set, int32_t key) {
    if (!sets_.HasKey(key)) return false;
    const RkBitOp op = set ? boAnd : boOr;
    if (!set) set = sets_.NewSet();
    sets_.CombineInto(key, set, op);
    return true;
  }

  // Takes over `matches`, which may be null.
  void AddToResult(Ref<IRkBitArray> matches) {
    if (matches) result_ = result_ ? result_->Combine(matches, boOr) : std::move(matches);
  }

  bool Stops(int64_t percent) {
    if (AsksToStop(progress_, percent)) stopped_ = true;
    return stopped_;
  }

  // Each of the four passes of a search with one edit has a quarter of the scale.
  bool StopsInPass(int64_t pass, int64_t i) { return Stops(pass * 25 + i * 25 / length_); }

  const SearchSource& source_;
  CharKeySets& sets_;
  const PatternPiece& piece_;
  const TPercentCallBack& progress_;
  std::string text_;  // with the end marker, if the piece must end a word
  int64_t length_;
  std::vector<Ref<IRkBitArray>> heads_;  // up to the first that would be empty
  Ref<IRkBitArray> result_;              // null while nothing has matched
  bool stopped_ = false;
};

}  // namespace

Ref<IRkBitArray> SearchPattern(const SearchSource& source, std::string_view pattern,
                               const TPercentCallBack& progress) {
  Ref<IRkBitArray> result;
  for (const PatternPiece& piece : ParsePattern(pattern)) {
    const Ref<IRkBitArray> matches = SearchPiece(source, piece, progress);
    if (!matches) return nullptr;
    result = result ? result->Combine(matches, boAnd) : matches;
  }
  return result;
}

Ref<IRkBitArray> SearchPiece(const SearchSource& source, const PatternPiece& piece,
                             const TPercentCallBack& progress) {
  const Ref<IRkBitArray> matches = PieceSearch(source, piece, progress).Run();
  return matches && source.EntryRows ? matches->Remap(source.EntryRows, progress) : matches;
}

}  // namespace rkdb
