// The parts of an input are statements, executed in turn on the sample database.
#include "sample_database.h"
#include "target.h"

namespace rkdb {
namespace {

Inputs MakeSeeds() {
  Inputs seeds = SampleStatements();
  seeds.insert(
      seeds.end(),
      {
          "INSERT INTO Item VALUES ('it''s', 300, [-1], 'a b', 1, 2, 3, .5, 1, (1, ([''])), "
          "[([])])",
          "insert into Item 3 (G (H (Y)), D, Title) values (((['x'])), 2.5E-3, 'Red, reed')",
          "INSERT INTO Note 16777215 VALUES ('far') // a comment\n",
          "UPDATE $PROPERTIES /* a comment */ SET \"a \"\"name\"\"\" = $CREATEGUID",
          "DROP TABLE Item",
          "BLOB DETAILED TYPE VIEW",
          JoinParts({"CREATE TABLE T (A (B STRING[$][], C (D DOUBLE)[])[], E INT64[], F STRING[])",
                     "CREATE RkHashIndex INDEX I ON T FIELD A", "CREATE BIT INDEX J ON T FIELD E",
                     "CREATE STRING INDEX K ON T FIELD F",
                     "INSERT INTO T VALUES ([(['a'], [(5.)])], [1, 2], ['red', 'b c'])",
                     "INSERT INTO T 1 (F) VALUES (['c'])"}),
      });
  return seeds;
}

void Run(std::string_view input) {
  // A new copy for each input, so that a crash can be repeated from that input alone.
  const Ref<IRkDBDatabase> db = OpenSample();
  bool changed = false;
  for (const std::string_view statement : SplitParts(input)) {
    // An empty answer means that the statement was carried out. With `|=` each statement is
    // executed; `||` would skip those after the first success.
    changed |= db->ExecuteQuery(statement, false).empty();
  }
  if (!changed) return;
  // The searches use the database as it is in memory, and `RequireSound` then reads a reopened
  // copy of it.
  SearchIndexes(*db);
  RequireSound(*db);
}

}  // namespace

const FuzzTarget kDbqlTarget{"dbql", MakeSeeds, Run};

}  // namespace rkdb
