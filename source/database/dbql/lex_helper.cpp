#include "database/dbql/lex_helper.h"

namespace rkdb {

TLexToken TLexHelper::FindMatch() {
  const size_t match_end = start_ + match_length_;
  // The character at which the scan stopped goes back too.
  Assert(position_ + 1 - match_end <= kMaxPushBack, "input buffer overflow");
  position_ = match_end;
  return match_;
}

bool TLexHelper::ReadLine() {
  std::string_view line;
  if (!provider_->GetNextLine(line)) return false;
  buffer_.erase(0, start_);
  position_ -= std::exchange(start_, 0);
  buffer_.reserve(buffer_.size() + line.size() + 1);
  buffer_.append(line).push_back('\n');
  return true;
}

}  // namespace rkdb
