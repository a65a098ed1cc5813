/*
 * Joins, walks and fills lists of borrowed nodes, where a walk reports a list before its items and
 * passes `arg` on unchanged.
 */
#include "database/dbql/lex_statement.h"

namespace rkdb {
namespace {

constexpr size_t kUsualListLength = 8;

}  // namespace

std::string TLexStmtList::ToText() const {
  std::string text;
  for (const TLexStmt* item : item_list_) {
    if (!text.empty()) text += separator_;
    text += TextOf(item);
  }
  return text;
}

void TLexStmtList::ForEach(int32_t arg, const TLexStmtProc& callback) const {
  callback(*this, arg);
  for (const TLexStmt* item : item_list_) item->ForEach(arg, callback);
}

TLexStmtList& TLexStmtList::Add(const TLexStmt& item) {
  // One allocation then serves a list of up to eight items.
  if (item_list_.empty()) item_list_.reserve(kUsualListLength);
  item_list_.push_back(&item);
  return *this;
}

}  // namespace rkdb
