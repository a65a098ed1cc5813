#include "database/dbql/parser.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/dbql/statements.h"
#include "database/dbql/token_stream.h"

namespace rkdb {
namespace {

using enum TLexToken;

constexpr size_t kUsualNodeCount = 16;

constexpr auto kPlainTypes = std::to_array<std::pair<TLexToken, RkDBValueType>>({
    {BYTE, dbtByte},
    {WORD, dbtWord},
    {INTEGER, dbtInteger},
    {INT30, dbtInt30},
    {INT64, dbtInt64},
    {DOUBLE, dbtDouble},
    {STRING, dbtString},
});

constexpr auto kIndexKinds = std::to_array<std::pair<TLexToken, const char*>>({
    {BIT, "bit"},
    {STRING, "string"},
    {USUAL, "usual"},
    {HASH, "hash"},
});

// Takes off the enclosing quotes, and makes one of each pair inside.
std::string Unquote(std::string_view token) {
  const std::string pair(2, token.front());
  return StrReplaceAll(token.substr(1, token.size() - 2), pair, token.substr(0, 1));
}

// A recursive descent over the grammar of docs/dbql.md. The first error raises.
//
// Lists within lists are read without recursion: the lists that are open wait on a stack of the
// parser's own, so the nesting that the parser's stack height allows costs memory, not machine
// stack. Every other rule nests no deeper than the grammar's few levels.
class Parser : TokenStream {
 public:
  Parser(Ref<IStringProvider> provider, TLexOwnerList& statements)
      : TokenStream(std::move(provider)), statements_(statements) {}

  const TLexStmt& yyparse() {
    const TLexStmt& statement = Statement();
    Expect(END_OF_INPUT);
    return statement;
  }

 private:
  // An item of a list, as the nested reading takes it: either the whole item, or the start of an
  // item that holds a list of its own, whose opening token has been taken. `Pending` is what the
  // item keeps until that list is closed.
  template <class Pending>
  struct Begun {
    const TLexStmt* item = nullptr;
    TLexStmtList* list = nullptr;
    TLexToken closing = END_OF_INPUT;
    Pending pending{};
  };

  // Each kind of item has a `Begin`, which reads an item up to the opening of its list or to its
  // end, and an `End`, which reads the rest of it after the closing token of its list.
  struct ValueItem {
    using Pending = int;  // the height where the value begins

    static Begun<Pending> Begin(Parser& parser) {
      const int height = parser.Height();
      if (parser.Accept(LEFT_PAREN)) {
        return {.list = &parser.New<TLexStmtListGrp>(), .closing = RIGHT_PAREN, .pending = height};
      }
      if (parser.Accept(LEFT_BRACKET)) {
        auto& array = parser.New<TLexStmtListArr>();
        if (!parser.Accept(RIGHT_BRACKET)) {
          return {.list = &array, .closing = RIGHT_BRACKET, .pending = height};
        }
        parser.ReduceTo(height);
        return {.item = &array};
      }
      const TLexStmt& constant = parser.Constant();
      parser.ReduceTo(height);
      return {.item = &constant};
    }

    static const TLexStmt& End(Parser& parser, const TLexStmtList& list, Pending height) {
      parser.ReduceTo(height);
      return list;
    }
  };

  // A column of an INSERT, with the columns of its group.
  struct ColumnItem {
    struct Pending {
      TLexIdent* column = nullptr;
      int height = 0;
    };

    static Begun<Pending> Begin(Parser& parser) {
      const int height = parser.Height();
      auto& column = parser.New<TLexIdent>();
      column.Name = parser.Name();
      if (parser.Accept(LEFT_PAREN)) {
        return {.list = &parser.New<TLexStmtListFields>(),
                .closing = RIGHT_PAREN,
                .pending = {&column, height}};
      }
      parser.ReduceTo(height);
      return {.item = &column};
    }

    static const TLexStmt& End(Parser& parser, const TLexStmtList& list, Pending pending) {
      pending.column->SubColumns = &static_cast<const TLexStmtListFields&>(list);
      parser.ReduceTo(pending.height);
      return *pending.column;
    }
  };

  // A column of CREATE TABLE, whose type may be a group of columns.
  struct ColumnDefinitionItem {
    struct Pending {
      TLexStmtTableElement* column = nullptr;
      TLexStmtType* type = nullptr;
      int height = 0;
      int type_height = 0;
    };

    static Begun<Pending> Begin(Parser& parser) {
      Pending pending{.height = parser.Height()};
      pending.column = &parser.New<TLexStmtTableElement>();
      pending.column->ColumnName = parser.Name();
      pending.type_height = parser.Height();
      pending.type = &parser.New<TLexStmtType>();
      if (parser.PlainOrLinkType(*pending.type)) return {.item = &Finish(parser, pending)};
      pending.type->ValueType = dbtGroup;
      parser.Expect(LEFT_PAREN);
      return {.list = &parser.New<TLexStmtList>(), .closing = RIGHT_PAREN, .pending = pending};
    }

    static const TLexStmt& End(Parser& parser, const TLexStmtList& list, Pending pending) {
      pending.type->GroupColumns = &list;
      return Finish(parser, pending);
    }

   private:
    // Reads the flags after the base type.
    static const TLexStmt& Finish(Parser& parser, Pending pending) {
      parser.ReduceTo(pending.type_height);
      TLexStmtType& type = *pending.type;
      while (!(type.IsArray && type.DollarFlag) && parser.Accept(LEFT_BRACKET)) {
        bool& flag = !type.DollarFlag && parser.Accept(DOLLAR) ? type.DollarFlag : type.IsArray;
        if (std::exchange(flag, true)) RaiseSyntaxError();
        parser.Expect(RIGHT_BRACKET);
      }
      pending.column->ColumnType = &type;
      parser.ReduceTo(pending.height);
      return *pending.column;
    }
  };

  // A parameter of CREATE INDEX, which holds no list.
  struct IdentifierItem {
    struct Pending {};

    static Begun<Pending> Begin(Parser& parser) { return {.item = &parser.Identifier()}; }
    static const TLexStmt& End(Parser& /*parser*/, const TLexStmtList& list, Pending /*none*/) {
      return list;
    }
  };

  const TLexStmt& Statement() {
    const Rule rule(*this);
    if (Accept(INSERT)) return Insert();
    if (Accept(UPDATE)) return Update();
    if (Accept(DROP)) return DropTable();
    Expect(CREATE);
    return Accept(TABLE) ? CreateTable() : CreateIndex();
  }

  const TLexStmt& CreateTable() {
    auto& statement = New<TLexStmtCreateTable>();
    statement.TableName = Name();
    statement.Columns = &Parenthesised<TLexStmtList, ColumnDefinitionItem>();
    statement.Compressed = Accept(COMPRESSED);
    return statement;
  }

  // Any base type but a group. Returns false, having read nothing, for a group.
  bool PlainOrLinkType(TLexStmtType& type) {
    for (const auto& [token, value_type] : kPlainTypes) {
      if (!Accept(token)) continue;
      type.ValueType = value_type;
      return true;
    }
    if (!Accept(LINK)) return false;
    type.ValueType = dbtLink;
    Expect(LEFT_PAREN);
    type.LinkTable = Name();
    Expect(RIGHT_PAREN);
    return true;
  }

  const TLexStmt& DropTable() {
    auto& statement = New<TLexStmtDropTable>();
    Expect(TABLE);
    statement.TableName = Name();
    return statement;
  }

  const TLexStmt& CreateIndex() {
    auto& statement = New<TLexStmtCreateIndex>();
    statement.Kind = IndexKind();
    Expect(INDEX);
    statement.IndexName = Name();
    if (Peek() == LEFT_PAREN) {
      const auto& params = Parenthesised<TLexStmtList, IdentifierItem>();
      for (int32_t i = 0; i < params.Count(); ++i) {
        StrArrayAdd(statement.Params, params.Items(i)->ToText());
      }
    }
    statement.Access = &Access();
    return statement;
  }

  std::string IndexKind() {
    for (const auto& [token, kind] : kIndexKinds) {
      if (Accept(token)) return kind;
    }
    return Name();
  }

  const TLexStmtIndexAccessParams& Access() {
    auto& access = New<TLexStmtIndexAccessParams>();
    if (Accept(MANUAL)) return access;
    Expect(ON);
    access.TableName = Name();
    access.AccessKind = Accept(EXTERNAL) ? akExternal : akField;
    if (access.AccessKind == akField) Expect(FIELD);
    access.FieldName = Name();
    return access;
  }

  const TLexStmt& Insert() {
    auto& statement = New<TLexStmtInsert>();
    Expect(INTO);
    statement.TableName = Name();
    if (Accept(INTCONST)) statement.RowId = StrToIntegerChecked(TokenText());
    statement.Columns = OptionalColumns();
    Expect(VALUES);
    statement.Values = &Parenthesised<TLexStmtListGrp, ValueItem>();
    return statement;
  }

  const TLexStmtListFields* OptionalColumns() {
    const Rule rule(*this);
    return Peek() == LEFT_PAREN ? &Parenthesised<TLexStmtListFields, ColumnItem>() : nullptr;
  }

  const TLexStmt& Update() {
    auto& statement = New<TLexStmtUpdate>();
    statement.ObjectName = Name();
    Expect(SET);
    statement.PropertyName = Name();
    Expect(ASSIGN);
    statement.Value = Peek() == IDENT || Peek() == IDENT_DQ ? &Identifier() : &Constant();
    return statement;
  }

  const TLexStmt& Constant() {
    if (Accept(INTCONST)) return New<TLexIntConst>(TokenText());
    if (Accept(DBL)) return New<TLexDblConst>(TokenText());
    Expect(CHARCONST);
    auto& constant = New<TLexCharConst>();
    constant.Text = Unquote(TokenText());
    return constant;
  }

  const TLexStmt& Identifier() {
    auto& identifier = New<TLexIdent>();
    identifier.Name = Name();
    return identifier;
  }

  std::string Name() {
    if (Accept(IDENT_DQ)) return Unquote(TokenText());
    Expect(IDENT);
    return std::string(TokenText());
  }

  template <class List, class Item>
  List& Parenthesised() {
    auto& list = New<List>();
    Expect(LEFT_PAREN);
    ReadNested<Item>(list, RIGHT_PAREN);
    return list;
  }

  // Reads one item or more, separated by commas, into `list`, and then the `closing` token.
  template <class Item>
  void ReadNested(TLexStmtList& list, TLexToken closing) {
    // A list whose items are being read. Beneath it on the stack lies the list of the item that
    // holds it, and `holder` is what that item keeps meanwhile.
    struct Open {
      TLexStmtList* list;
      TLexToken closing;
      int items_height;
      typename Item::Pending holder;
    };
    std::vector<Open> open{{&list, closing, Height(), {}}};
    for (;;) {
      Begun<typename Item::Pending> begun = Item::Begin(*this);
      if (!begun.item) {
        open.push_back({begun.list, begun.closing, Height(), begun.pending});
        continue;
      }
      for (const TLexStmt* item = begun.item;;) {
        Open& top = open.back();
        top.list->Add(*item);
        ReduceTo(top.items_height);
        if (Accept(COMMA)) break;
        Expect(top.closing);
        const Open closed = top;
        open.pop_back();
        if (open.empty()) return;
        item = &Item::End(*this, *closed.list, closed.holder);
      }
    }
  }

  template <class T, class... Args>
  T& New(const Args&... args) {
    return static_cast<T&>(*statements_.emplace_back(std::make_unique<T>(args...)));
  }

  TLexOwnerList& statements_;
};

class TLexParcedResult final : public Implements<ILexParcedResult> {
 public:
  explicit TLexParcedResult(std::string_view text) {
    statements_.reserve(kUsualNodeCount);
    result_ = &Parser(MakeRef<TTextStringProvider>(text), statements_).yyparse();
  }

  const TLexStmt& GetStatement() override { return *result_; }

 private:
  TLexOwnerList statements_;
  const TLexStmt* result_ = nullptr;
};

}  // namespace

Ref<ILexParcedResult> ParseStatement(std::string_view text) {
  return MakeRef<TLexParcedResult>(text);
}

}  // namespace rkdb
