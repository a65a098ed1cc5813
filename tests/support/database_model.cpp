/*
 * Applies random changes to a database and to a plain in-memory picture of it, then compares the
 * two. ChangeAtRandom picks a change, and Make carries it out on the database first and on the
 * maps second. DifferenceFrom derives each expected answer by scanning those maps, without using
 * an index. Random numbers are drawn before the database is touched and also when it is null, so
 * both kinds of run follow the same sequence. A check throws Difference at its first mismatch, and
 * FindDifference turns that into the returned text.
 */
#include "support/database_model.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "support/expectations.h"
#include "support/host_callbacks.h"
#include "support/rows.h"

namespace rkdb {
namespace {

// Draws give 0 to 5, and the checks loop over the same range, so a larger value in a row would go
// unchecked.
constexpr int32_t kValueCount = 6;  // of categories, tags, title lengths and manual sets
// The keys run from key0 to key11, so key1 is also the start of two longer keys.
constexpr int32_t kKeyCount = 12;
constexpr int32_t kLongNoteLength = 9000;
constexpr int32_t kBitPageBits = 1 << 15;
constexpr int32_t kCachedBitPages = 150;
// The words differ by case, by one letter or by a shared beginning or end, so that the patterns
// below tell them apart. "#Sea" fits only "Sea", "SEAL" fits "seal", and "no" fits none.
constexpr std::array kWords{"sea", "Sea", "season", "seal", "deal", "island", "Land", "a", "2nd"};
constexpr std::array kPatterns{"sea", "SEAL", "#Sea", "sea*", "*land", "*ea*", "?eal", "a", "no"};

// Ends a check at its first finding.
struct Difference {
  std::string what;
};

template <class T>
void ExpectEqual(const T& found, const T& expected, const std::string& what) {
  if (found != expected) throw Difference{what};
}

// Catches only Difference. An exception that the database raises during a check goes on to the
// caller.
template <class Check>
std::string FindDifference(Check check) {
  try {
    check();
  } catch (const Difference& difference) {
    return difference.what;
  }
  return {};
}

template <class List>
std::string Joined(const List& items, std::string_view separator) {
  std::ostringstream text;
  // The first item is known by its address, so the list must store its items contiguously. The
  // numbers 1 and 2 give "1, 2", and an empty list gives an empty string.
  for (const auto& item : items) text << (&item == items.data() ? "" : separator) << item;
  return text.str();
}

std::string KeyText(int32_t number) { return "key" + std::to_string(number); }

// A leading "#" asks for exact case and is cut off before matching. The glob must fit a whole
// word, so "sea" does not find "season".
bool HasWordLike(const std::vector<std::string>& words, std::string_view pattern) {
  const bool exact_case = pattern.starts_with('#');
  const std::string glob(pattern.substr(exact_case ? 1 : 0));
  return std::ranges::any_of(words, [&](const std::string& word) {
    return fnmatch(glob.c_str(), word.c_str(), exact_case ? 0 : FNM_CASEFOLD) == 0;
  });
}

}  // namespace

void EvictBitPages() {
  Ref<IRkBitArray> bits;
  RkAllocBitArray(bits);
  // One bit in each page is enough to bring that page into the cache: bits 0, 32768, 65536 and so
  // on.
  for (int32_t page = 0; page < kCachedBitPages; ++page) bits->SetBit(page * kBitPageBits, true);
}

Ref<IRkDBClientCallbackProvider> DatabaseModel::Provider() {
  const auto provider = MakeRef<CallbackProvider>();
  provider->compression = MakeRef<ReversingCompression>();
  // The name must stay the one that CreateSchema gives after EXTERNAL.
  provider->callbacks["WordCount"] =
      MakeRef<Callback>(dbtInteger, false, [](IRkDBGroup& row, IRkDBDataObject& value) {
        const std::string title = row.GetValueByName("Title")->GetValue().ToString();
        // Row joins the words with single blanks, so "sea Land a" has two blanks and three words.
        // An empty title needs its own case, as it would count as one word.
        value.AsValue()->SetValue(title.empty() ? 0 : std::ranges::count(title, ' ') + 1);
      });
  return provider;
}

void DatabaseModel::CreateSchema(IRkDBDatabase& db, bool compressed) {
  Execute(db, std::string("CREATE TABLE Item (Cat INT30, Key STRING, Title STRING, Tags WORD[], "
                          "More (Note STRING))") +
                  (compressed ? " COMPRESSED" : ""));
  Execute(db, "CREATE BIT INDEX Cats ON Item FIELD Cat");
  Execute(db, "CREATE BIT INDEX Tags ON Item FIELD Tags");
  Execute(db, "CREATE BIT INDEX Lengths ON Item EXTERNAL WordCount");
  Execute(db, "CREATE HASH INDEX Keys ON Item FIELD Key");
  Execute(db, "CREATE STRING INDEX KeyTexts (SingleWord) ON Item FIELD Key");
  Execute(db, "CREATE STRING INDEX Titles ON Item FIELD Title");
  // No row feeds this index or the next one. Their content comes from Make alone.
  Execute(db, "CREATE USUAL INDEX Order MANUAL");
  Execute(db, "CREATE BIT INDEX Sets MANUAL");
}

void DatabaseModel::Row::Fill(IRkDBGroup& group) const {
  group.GetValueByName("Cat")->SetValue(category);
  group.GetValueByName("Key")->SetValue(key);
  group.GetValueByName("Title")->SetValue(Joined(title, " "));
  const Ref<IRkDBArray> array = group.GetArrayByName("Tags");
  // The array needs its length before its items can be set.
  array->SetCount(static_cast<int32_t>(tags.size()));
  for (int32_t i = 0; i < array->GetCount(); ++i) array->GetValueItem(i)->SetValue(tags[i]);
  group.GetGroupByName("More")->GetValueByName("Note")->SetValue(note);
}

// Gives for instance 3, 'key5', 'sea Land', [1, 2], ('nn'). Nothing is escaped, which works
// because no drawn word, key or note contains a quote.
std::string DatabaseModel::Row::AsLiterals() const {
  return std::to_string(category) + ", '" + key + "', '" + Joined(title, " ") + "', [" +
         Joined(tags, ", ") + "], ('" + note + "')";
}

// CheckRows compares this with the library's own text, so each blank counts. A row without tags
// gives "[  ]" with two blanks.
std::string DatabaseModel::Row::AsText() const {
  return "( Cat: " + std::to_string(category) + ", Key: '" + key + "', Title: '" +
         Joined(title, " ") + "', Tags: [ " + Joined(tags, ", ") + " ], More: ( Note: '" + note +
         "' ) )";
}

DatabaseModel::Row DatabaseModel::DrawRow(bool long_row) {
  Row row;
  row.category = Draw(kValueCount);
  row.key = KeyText(Draw(kKeyCount));
  row.title.resize(Draw(kValueCount));
  for (std::string& word : row.title) word = kWords[Draw(kWords.size())];
  // Up to three tags, which may repeat. A row with the tags 2 and 2 is still expected only once in
  // the set for 2.
  row.tags.resize(Draw(4));
  for (int32_t& tag : row.tags) tag = Draw(kValueCount);
  row.note.assign(long_row ? kLongNoteLength : Draw(200), 'n');
  return row;
}

// ChangeRow relies on the database choosing this same id for an insertion. With the rows 1, 2 and
// 4 it is 3.
int32_t DatabaseModel::LowestFreeRowId() const {
  int32_t id = 1;
  while (rows_.contains(id)) ++id;
  return id;
}

void DatabaseModel::ChangeAtRandom(IRkDBDatabase* db) {
  constexpr int32_t kRowKinds = Change::kDelete + 1;
  // Three draws in four pick one of the five row changes, 0 to 4, and the rest pick 5 to 8.
  // Clearing the manual sets is 9 and comes only from the next line. This depends on the order of
  // the enumerators.
  int32_t kind = Draw(4) != 0 ? Draw(kRowKinds) : kRowKinds + Draw(4);
  if (Draw(100) == 0) kind = Change::kClearManualSets;
  // Mostly among the rows, and sometimes a little beyond them.
  const int32_t id = 1 + Draw(static_cast<int32_t>(rows_.size()) + 5);
  Make({.kind = static_cast<Change::Kind>(kind), .id = id, .long_row = Draw(30) == 0}, db);
}

void DatabaseModel::Make(const Change& change, IRkDBDatabase* db) {
  // From -500 to 499. It is drawn for every kind of change, even those that do not use it, so
  // removing it for some would shift all later draws of a seed.
  const int32_t number = Draw(1000) - 500;
  switch (change.kind) {
    case Change::kSetSortKey:
      if (db) db->GetIndexes()->GetUsualIndex("Order")->GetDataFile()->SetLong(change.id, number);
      // The id need not belong to a row. Deleting a row leaves its key here, so a later row with
      // the same id takes that key over.
      sort_keys_[change.id] = number;
      break;
    case Change::kSetManualSet:
      SetManualSet(change.id, db);
      break;
    case Change::kSetProperty:
      if (db) db->SetProperty("p", std::to_string(number));
      property_ = std::to_string(number);
      break;
    case Change::kSetUserValue:
      if (db) db->SetUserValue(number);
      user_value_ = number;
      break;
    case Change::kClearManualSets:
      if (db) db->GetIndexes()->GetManualBitIndex("Sets")->Clear();
      manual_sets_.clear();
      break;
    default:
      ChangeRow(change, db);
  }
}

void DatabaseModel::ChangeRow(const Change& change, IRkDBDatabase* db) {
  using enum Change::Kind;
  const Change::Kind kind = change.kind;
  // Relies on both insertions standing first in the enumeration. The other kinds use the given id,
  // whether or not such a row exists.
  const int32_t id = kind <= kInsertByStatement ? LowestFreeRowId() : change.id;
  const Row row = DrawRow(change.long_row);
  if (db) {
    const Ref<IRkDBTable> table = db->GetTableByName(kTableName);
    const Ref<IRkDBDocument> document = table->GetOrCreateDocument(id);
    const std::string values = " VALUES (" + row.AsLiterals() + ")";
    row.Fill(*document->GetData());
    if (kind == kInsert) table->Insert(document->GetData());
    if (kind == kInsertByStatement) Execute(*db, "INSERT INTO Item" + values);
    if (kind == kUpdate) table->Update(document);
    // With an id after the table name, the statement writes that row: "INSERT INTO Item 5 VALUES
    // (...)".
    if (kind == kUpdateByStatement) Execute(*db, "INSERT INTO Item " + std::to_string(id) + values);
    if (kind == kDelete) table->Delete(id);
  }
  // Reached only when the database has not raised. An update of an id without a row is expected to
  // add it, and a deletion of one to change nothing.
  rows_.erase(id);
  if (kind != kDelete) rows_[id] = row;
}

// The set has the row ids and a few numbers on a second page, and has to be read back from the
// temporary storage. The database's own changed pages are evicted with it.
void DatabaseModel::SetManualSet(int32_t id, IRkDBDatabase* db) {
  RowIds members = RowsWhere([](const Row&) { return true; });
  // For id 7 these are 32775 to 32777. They come after the row ids, which keeps the list ascending
  // as Members returns it.
  for (int32_t i = 0; i < 3; ++i) members.push_back(kBitPageBits + id + i);
  if (db) {
    const Ref<IRkBitArray> bits = db->GetTableByName(kTableName)->GetExistingRows();
    bits->SetRange(kBitPageBits + id, members.back(), true);
    EvictBitPages();
    db->GetIndexes()->GetManualBitIndex("Sets")->SetBits(id % kValueCount, bits);
  }
  // Replaces what the set held before. Id 7 belongs to set 1.
  manual_sets_[id % kValueCount] = members;
}

template <class Predicate>
DatabaseModel::RowIds DatabaseModel::RowsWhere(Predicate matches) const {
  // The map is walked in key order, so the ids come out ascending and can be compared directly
  // with Members.
  RowIds ids;
  for (const auto& [id, row] : rows_) {
    if (matches(row)) ids.push_back(id);
  }
  return ids;
}

std::string DatabaseModel::DifferenceFrom(IRkDBDatabase& db) const {
  const std::string difference = RowDifferenceFrom(db);
  // The host data is looked at only when the rows and their indexes agree.
  return difference.empty() ? FindDifference([&] { CheckHostData(db); }) : difference;
}

std::string DatabaseModel::RowDifferenceFrom(IRkDBDatabase& db) const {
  return FindDifference([&] {
    const Ref<IRkDBTable> table = db.GetTableByName(kTableName);
    // This and the next test come first because the checks below use the table and the indexes
    // without asking whether they exist.
    if (!table) throw Difference{"the table is missing"};
    if (db.GetIndexes()->GetCount() == 0) throw Difference{"the indexes are missing"};
    CheckRows(*table);
    CheckValueIndexes(*db.GetIndexes(), *table);
    CheckStringIndexes(*db.GetIndexes());
  });
}

void DatabaseModel::CheckRows(IRkDBTable& table) const {
  // Comparing the ids first means that the loop below asks only for documents that exist on both
  // sides.
  ExpectEqual(Members(*table.GetExistingRows()), RowsWhere([](const Row&) { return true; }),
              "the row ids");
  for (const auto& [id, row] : rows_) {
    ExpectEqual(table.GetDocument(id)->GetData()->AsText(), row.AsText(),
                "row " + std::to_string(id));
  }
}

void DatabaseModel::CheckValueIndexes(IRkDBIndexCollection& indexes, IRkDBTable& table) const {
  for (int32_t value = 0; value < kValueCount; ++value) {
    const auto check = [&](const std::string& name, auto matches) {
      ExpectEqual(Members(*indexes.GetBitIndex(name)->GetBits(value)), RowsWhere(matches),
                  name + " for " + std::to_string(value));
    };
    check("Cats", [&](const Row& row) { return row.category == value; });
    check("Tags", [&](const Row& row) { return std::ranges::count(row.tags, value) != 0; });
    check("Lengths", [&](const Row& row) { return std::ssize(row.title) == value; });
  }
  // Taken from a new group of the table, so that the probe has the type of the Key field.
  const Ref<IRkDBValue> probe = table.NewGroup()->GetValueByName("Key");
  // Goes one past the last key: no row has key12, so the index must find nothing for it.
  for (int32_t number = 0; number <= kKeyCount; ++number) {
    const std::string key = KeyText(number);
    probe->SetValue(key);
    ExpectEqual(Members(*indexes.GetHashIndex("Keys")->Find(probe)),
                RowsWhere([&](const Row& row) { return row.key == key; }), "Keys for " + key);
  }
}

void DatabaseModel::CheckStringIndexes(IRkDBIndexCollection& indexes) const {
  const auto check = [&](const std::string& name, const std::string& text, auto matches) {
    ExpectEqual(Members(*indexes.GetStringIndex(name)->Search(text, idx_smWords, nullptr)),
                RowsWhere(matches), name + " for " + text);
  };
  for (const char* pattern : kPatterns) {
    check("Titles", pattern, [&](const Row& row) { return HasWordLike(row.title, pattern); });
  }
  // Both words must occur, in any order, so "island deal" is a match as well.
  check("Titles", "deal isl*", [](const Row& row) {
    return HasWordLike(row.title, "deal") && HasWordLike(row.title, "isl*");
  });
  // The search with "~" must find "island" despite one different letter, and no title that lacks
  // that word.
  check("Titles", "~islend", [](const Row& row) { return HasWordLike(row.title, "island"); });
  for (const char* pattern : {"key1", "key1*", "*1"}) {
    // The whole key is matched as a single word. "key1*" fits key1, key10 and key11, while "*1"
    // fits key1 and key11.
    check("KeyTexts", pattern, [&](const Row& row) { return HasWordLike({row.key}, pattern); });
  }
}

void DatabaseModel::CheckHostData(IRkDBDatabase& db) const {
  ExpectEqual(db.GetProperty("p"), property_, "the property");
  ExpectEqual(db.GetUserValue(), user_value_, "the user value");
  for (int32_t value = 0; value < kValueCount; ++value) {
    ExpectEqual(Members(*db.GetIndexes()->GetBitIndex("Sets")->GetBits(value)),
                manual_sets_.contains(value) ? manual_sets_.at(value) : RowIds(),
                "Sets for " + std::to_string(value));
  }
  // Rows with equal keys may come in any order.
  const Ref<IRkBitArray> all = db.GetTableByName(kTableName)->GetExistingRows();
  RowIds sorted = Words(*db.GetIndexes()->GetUsualIndex("Order")->Sort(all, true, nullptr));
  // A row whose sort key was never set is expected to sort as 0.
  const auto key_of = [&](int32_t id) { return sort_keys_.contains(id) ? sort_keys_.at(id) : 0; };
  ExpectEqual(std::ranges::is_sorted(sorted, {}, key_of), true, "the order of Order");
  // Done after the order has been checked, since it destroys that order. A missing or doubled row
  // then shows in the comparison.
  std::ranges::sort(sorted);
  ExpectEqual(sorted, Members(*all), "the rows of Order");
}

}  // namespace rkdb
