// The workloads on SQLite, tuned to promise what a safe rkdbcore database does and no more.

#include <sqlite3.h>

#include <bit>
#include <filesystem>
#include <stdexcept>

#include "contender.h"

namespace bench {
namespace {

// A prepared statement.
class Query {
 public:
  Query(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails, SQLite leaves the statement null, so nothing is lost although the
    // destructor does not run for an object whose constructor throws.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query() { sqlite3_finalize(statement_); }

  // Runs the statement up to its first row. The texts must outlive the reading of the rows.
  template <class... Args>
  Query& Run(const Args&... args) {
    // SQLite refuses to bind to a statement that is still in the middle of its rows, so the reset
    // has to come first.
    sqlite3_reset(statement_);
    // SQL parameters count from 1, hence the increment before each bind. The comma fold binds from
    // left to right; without arguments the index goes unused.
    [[maybe_unused]] int index = 0;
    (Bind(++index, args), ...);
    Step();
    return *this;
  }

  bool HasRow() const { return has_row_; }

  void Step() {
    // A row and the end of the rows are both success; any other status is an error and throws.
    const int status = sqlite3_step(statement_);
    has_row_ = status == SQLITE_ROW;
    if (!has_row_ && status != SQLITE_DONE) Fail();
  }

  int32_t Integer(int column) const { return sqlite3_column_int(statement_, column); }

  std::string_view Text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and so change
    // the length. The view holds only until the next step, reset or finalize.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return {text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
  }

 private:
  [[noreturn]] void Fail() const { throw std::runtime_error(sqlite3_errmsg(db_)); }

  void Bind(int index, int32_t number) { sqlite3_bind_int(statement_, index, number); }
  void Bind(int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite keep the pointer and not a copy, which saves time but ties the
    // text's life to the statement's use.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool has_row_ = false;
};

void ReadRow(const Query& query, Answer& answer) {
  for (const int column : {0, 1, 2}) answer.Add(query.Integer(column));
  for (const int column : {3, 4}) answer.Add(query.Text(column));
}

#ifdef __x86_64__
// Lets std::popcount become a single instruction even when the rest is built for the plain x86-64
// baseline.
[[gnu::target("popcnt")]]
#endif
int64_t
IntersectAndCount(std::vector<uint64_t>& words, const std::vector<uint64_t>& other) {
  int64_t count = 0;
  // Leaves the intersection in `words` and counts in the same pass: 1100 and 1010 leave 1000 and
  // add 1. `other` must be at least as long as `words`.
  for (size_t i = 0; i < words.size(); ++i) count += std::popcount(words[i] &= other[i]);
  return count;
}

class SqliteContender final : public Contender {
 public:
  explicit SqliteContender(const Dataset& data) : data_(data) {}
  ~SqliteContender() override { sqlite3_close(db_); }

  void CreateTable(const std::string& file_name, bool indexed) override {
    // Closing comes before the file is removed. On the first call the pointer is null, which
    // sqlite3_close accepts and ignores.
    sqlite3_close(db_);
    row_count_ = 0;
    indexed_ = indexed;
    std::filesystem::remove(file_name);
    sqlite3_open(file_name.c_str(), &db_);
    // The page size has to be set before WAL mode and the first table, as it cannot change
    // afterwards. A negative cache size is in KiB, so this one is 256 MiB. An integer primary key
    // is the rowid itself, so Id needs no index of its own.
    Execute(
        "pragma page_size = 8192; pragma locking_mode = exclusive; pragma journal_mode = wal;"
        "pragma synchronous = off; pragma cache_size = -262144; pragma mmap_size = 2000000000;"
        "create table T (Id integer primary key, Cat, Region, Key, Title);");
    if (!indexed) return;
    // Titles takes its content from T but does not follow changes to it, so AppendRows writes each
    // title to it as well. With detail = none it keeps which rows hold a word and not where.
    Execute(
        "create index Cats on T (Cat); create index Regions on T (Region);"
        "create index Keys on T (Key);"
        "create virtual table Titles using fts5 (Title, content = T, content_rowid = Id,"
        "                                        detail = none);");
  }

  void PrepareQueries() override {
    // The statistics are gathered once the rows are in, so the planner can choose between the
    // indexes by what they hold. Documents is the table that Mark fills and empties.
    Execute("analyze; create virtual table Documents using fts5 (Body);");
  }

  void Insert(int32_t count) override {
    InTransaction([&] { AppendRows(count); });
  }

  void Read(Answer& answer) override {
    InTransaction([&] {
      // Prepared once and run for each id. It ends with the lambda, so the statement is finalized
      // before the commit.
      Query query(db_, "select * from T where Id = ?");
      for (const int32_t id : data_.read_ids) ReadRow(query.Run(id), answer);
    });
  }

  void Scan(Answer& answer) override {
    Query query(db_, "select * from T");
    for (query.Run(); query.HasRow(); query.Step()) ReadRow(query, answer);
  }

  void Update() override {
    InTransaction([&] {
      // Replaces the whole row that has this Id. Titles is left alone, so this belongs on the
      // table without indexes, where the list of workloads runs it.
      Query query(db_, "insert or replace into T values (?, ?, ?, ?, ?)");
      int32_t source = 0;
      for (const int32_t id : data_.update_ids) {
        const Row& row = data_.RowOf(++source);
        query.Run(id, row.cat, row.region, row.key, row.title);
      }
    });
  }

  void Statement() override {
    InTransaction([&] {
      for (const std::string& statement : data_.statements) Execute(statement.c_str());
    });
    row_count_ += static_cast<int32_t>(data_.statements.size());
  }

  // With no transaction open, SQLite commits each insert by itself, which is what this workload
  // measures.
  void Commit() override { AppendRows(data_.commits); }

  void Key(Answer& answer) override {
    InTransaction([&] {
      Query query(db_, "select Id from T where Key = ?");
      // The first column is read without asking HasRow, which relies on each key being in the
      // table.
      for (const std::string& key : data_.keys) answer.Add(query.Run(key).Integer(0));
    });
  }

  void Filter(Answer& answer) override {
    Query query(db_, "select count(*) from T where Cat = ? and Region = ?");
    for (const Row& filter : data_.filters)
      answer.Add(query.Run(filter.cat, filter.region).Integer(0));
  }

  void Word(Answer& answer) override {
    Count("select count(*) from Titles where Titles match ?", data_.words, answer);
  }

  void Prefix(Answer& answer) override {
    Count("select count(*) from Titles where Titles match ? || '*'", data_.prefixes, answer);
  }

  void Contains(Answer& answer) override {
    // An infix can begin anywhere in a word, so the titles themselves are searched. LIKE ignores
    // the case of ASCII letters, but titles and infixes are all in lower case.
    Count("select count(*) from T where Title like '%' || ? || '%'", data_.infixes, answer);
  }

  void Mark(Answer& answer) override {
    std::string match;
    for (const std::string& word : data_.marked_words)
      match += (match.empty() ? "" : " OR ") + word;
    std::string marked;
    for (int32_t i = 0; i < data_.markings; ++i) {
      Execute("begin");
      Query(db_, "insert into Documents values (?)").Run(data_.document);
      // The temporary Query lives to the end of the full expression, so the view from Text is
      // copied into `marked` before the statement is finalized.
      marked = Query(db_, "select highlight(Documents, 0, '<b>', '</b>') from Documents(?)")
                   .Run(match)
                   .Text(0);
      // Empties Documents again, so each turn highlights exactly one document.
      Execute("rollback");
    }
    answer.AddWhole(marked);
  }

  // SQLite has no sets, so this peer is a plain loop.
  void Combine(Answer& answer) override {
    // Declared outside the loop, so its memory is allocated once and later turns only copy into
    // it.
    std::vector<uint64_t> copy;
    for (int32_t i = 0; i < data_.combinations; ++i) {
      copy = data_.left_set;
      answer.Add(IntersectAndCount(copy, data_.right_set));
    }
  }

 private:
  void Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }

  template <class Work>
  void InTransaction(Work work) {
    // If the work throws, the commit is not reached.
    Execute("begin");
    work();
    Execute("commit");
  }

  void AppendRows(int32_t count) {
    Query insert_row(db_, "insert into T values (?, ?, ?, ?, ?)");
    // Run only when the table is indexed.
    Query insert_title(db_, indexed_ ? "insert into Titles (rowid, Title) values (?, ?)" : "");
    for (int32_t i = 0; i < count; ++i) {
      const Row& row = data_.RowOf(++row_count_);
      insert_row.Run(row_count_, row.cat, row.region, row.key, row.title);
      // The rowid must equal the Id, because Titles finds its content in T by it.
      if (indexed_) insert_title.Run(row_count_, row.title);
    }
  }

  void Count(const char* sql, const std::vector<std::string>& texts, Answer& answer) {
    Query query(db_, sql);
    for (const std::string& text : texts) answer.Add(query.Run(text).Integer(0));
  }

  const Dataset& data_;
  sqlite3* db_ = nullptr;
  int32_t row_count_ = 0;
  bool indexed_ = false;
};

}  // namespace

std::unique_ptr<Contender> MakeSqliteContender(const Dataset& data) {
  return std::make_unique<SqliteContender>(data);
}

}  // namespace bench
