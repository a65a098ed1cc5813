#include "database/dbql/parser.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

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
    statement.Columns = &Parenthesised<TLexStmtList>(&Parser::ColumnDefinition);
    statement.Compressed = Accept(COMPRESSED);
    return statement;
  }

  const TLexStmt& ColumnDefinition() {
    const Rule rule(*this);
    auto& column = New<TLexStmtTableElement>();
    column.ColumnName = Name();
    TLexStmtType& type = BaseType();
    while (!(type.IsArray && type.DollarFlag) && Accept(LEFT_BRACKET)) {
      bool& flag = !type.DollarFlag && Accept(DOLLAR) ? type.DollarFlag : type.IsArray;
      if (std::exchange(flag, true)) RaiseSyntaxError();
      Expect(RIGHT_BRACKET);
    }
    column.ColumnType = &type;
    return column;
  }

  TLexStmtType& BaseType() {
    const Rule rule(*this);
    auto& type = New<TLexStmtType>();
    for (const auto& [token, value_type] : kPlainTypes) {
      if (!Accept(token)) continue;
      type.ValueType = value_type;
      return type;
    }
    if (Accept(LINK)) {
      type.ValueType = dbtLink;
      Expect(LEFT_PAREN);
      type.LinkTable = Name();
      Expect(RIGHT_PAREN);
    } else {
      type.ValueType = dbtGroup;
      type.GroupColumns = &Parenthesised<TLexStmtList>(&Parser::ColumnDefinition);
    }
    return type;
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
      const auto& params = Parenthesised<TLexStmtList>(&Parser::Identifier);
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
    statement.Values = &Parenthesised<TLexStmtListGrp>(&Parser::Value);
    return statement;
  }

  const TLexStmtListFields* OptionalColumns() {
    const Rule rule(*this);
    return Peek() == LEFT_PAREN ? &Parenthesised<TLexStmtListFields>(&Parser::Column) : nullptr;
  }

  const TLexStmt& Column() {
    const Rule rule(*this);
    auto& column = New<TLexIdent>();
    column.Name = Name();
    column.SubColumns = OptionalColumns();
    return column;
  }

  const TLexStmt& Value() {
    const Rule rule(*this);
    if (Peek() == LEFT_PAREN) return Parenthesised<TLexStmtListGrp>(&Parser::Value);
    if (!Accept(LEFT_BRACKET)) return Constant();
    auto& array = New<TLexStmtListArr>();
    if (Peek() != RIGHT_BRACKET) ReadItems(array, &Parser::Value);
    Expect(RIGHT_BRACKET);
    return array;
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

  using ItemRule = const TLexStmt& (Parser::*)();

  template <class List>
  List& Parenthesised(ItemRule item) {
    auto& list = New<List>();
    Expect(LEFT_PAREN);
    ReadItems(list, item);
    Expect(RIGHT_PAREN);
    return list;
  }

  // One item or more, separated by commas.
  void ReadItems(TLexStmtList& list, ItemRule item) {
    const Rule rule(*this);
    do {
      list.Add((this->*item)());
      rule.Reduce();
    } while (Accept(COMMA));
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
