// What every node of a parsed statement is, and who owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "frame/conversions.h"

namespace rkdb {

class TLexStmt;

using TLexStmtProc = std::function<void(const TLexStmt& stmt, int32_t arg)>;

// All the nodes of one parse belong to one such list; among themselves they only borrow.
using TLexOwnerList = std::vector<std::unique_ptr<TLexStmt>>;

// A node of a parsed statement.
class TLexStmt {
 public:
  TLexStmt() = default;
  TLexStmt(const TLexStmt&) = delete;
  TLexStmt& operator=(const TLexStmt&) = delete;
  virtual ~TLexStmt() = default;

  // The text of `stmt`; "nil" for null.
  static std::string TextOf(const TLexStmt* stmt) { return stmt ? stmt->ToText() : "nil"; }

  // The node for display. It is not meant to be parsed again.
  virtual std::string ToText() const = 0;

  // Calls `callback` with this node and, for a list, with all below it in order.
  virtual void ForEach(int32_t arg, const TLexStmtProc& callback) const { callback(*this, arg); }

  // The name by which messages call the class.
  virtual std::string_view ClassName() const = 0;

  // The node as a `T`; null when it is of another class.
  template <class T>
  const T* As() const {
    static_assert(std::is_final_v<T>);
    return typeid(*this) == typeid(T) ? static_cast<const T*>(this) : nullptr;
  }
};

class TLexStmtList : public TLexStmt {
 public:
  explicit TLexStmtList(std::string_view separator = " ") : separator_(separator) {}

  std::string ToText() const override;
  void ForEach(int32_t arg, const TLexStmtProc& callback) const override;
  std::string_view ClassName() const override { return "TLexStmtList"; }

  int32_t Count() const { return Count32(item_list_); }

  // Null when `index` is out of range.
  const TLexStmt* Items(int32_t index) const {
    return index >= 0 && index < Count() ? item_list_[static_cast<size_t>(index)] : nullptr;
  }

  TLexStmtList& Add(const TLexStmt& item);

 private:
  std::vector<const TLexStmt*> item_list_;
  std::string_view separator_;
};

}  // namespace rkdb
