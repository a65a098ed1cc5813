// The workloads on a safe rkdbcore database, through the library's exports alone.

#include <rkdb/rkdb.h>

#include <stdexcept>

#include "contender.h"

namespace bench {
namespace {

using namespace rkdb;

// The positions of the columns in the CREATE TABLE statement below; the two must change together.
enum Field { kId, kCat, kRegion, kKey, kTitle };

Ref<IRkBitArray> ToBitArray(const std::vector<uint64_t>& words) {
  Ref<IRkBitArray> bits;
  RkAllocBitArray(bits);
  for (size_t bit = 0; bit < words.size() * 64; ++bit) {
    // Bit 70 is bit 6 of word 1: 70 / 64 is 1 and 70 % 64 is 6. The array starts out clear, so
    // only the ones are set.
    if (words[bit / 64] >> bit % 64 & 1) bits->SetBit(static_cast<int32_t>(bit), true);
  }
  return bits;
}

// Writes all five fields, so a document that is filled again keeps nothing of its old content.
void Fill(IRkDBGroup& group, int32_t id, const Row& row) {
  group.GetValueItem(kId)->SetValue(id);
  group.GetValueItem(kCat)->SetValue(row.cat);
  group.GetValueItem(kRegion)->SetValue(row.region);
  group.GetValueItem(kKey)->SetValue(row.key);
  group.GetValueItem(kTitle)->SetValue(row.title);
}

class RkdbContender final : public Contender {
 public:
  explicit RkdbContender(const Dataset& data) : data_(data) {}

  void CreateTable(const std::string& file_name, bool indexed) override {
    // Both references go before the file is made anew, because the last one to go closes the old
    // database.
    table_ = nullptr;
    db_ = nullptr;
    row_count_ = 0;
    RkDBCreate(file_name, {.Safe = true}, db_);
    Execute("CREATE TABLE T (Id INTEGER, Cat INT30, Region BYTE, Key STRING, Title STRING)");
    table_ = db_->GetTableByName("T");
    if (!indexed) return;
    // The indexes are made while the table is empty, since an index sees only the rows that come
    // after it.
    Execute("CREATE BIT INDEX Cats ON T FIELD Cat");
    Execute("CREATE BIT INDEX Regions ON T FIELD Region");
    Execute("CREATE HASH INDEX Keys ON T FIELD Key");
    Execute("CREATE STRING INDEX Titles ON T FIELD Title");
  }

  void PrepareQueries() override {
    left_set_ = ToBitArray(data_.left_set);
    right_set_ = ToBitArray(data_.right_set);
  }

  void Insert(int32_t count) override {
    for (int32_t i = 0; i < count; ++i) AppendRow();
    // One flush for all the rows makes them one transaction. Commit gets a transaction for each
    // row by calling this with a count of 1.
    db_->Flush();
  }

  void Read(Answer& answer) override {
    for (const int32_t id : data_.read_ids) ReadRow(id, answer);
  }

  void Scan(Answer& answer) override {
    const Ref<IRkBitArray> rows = table_->GetExistingRows();
    // The digest depends on the order of what is added, so the rows must come in the same order as
    // in the peer's scan.
    for (int32_t id = 0; rows->PopFirst(id);) ReadRow(id, answer);
  }

  void Update() override {
    int32_t source = 0;
    for (const int32_t id : data_.update_ids) {
      const Ref<IRkDBDocument> document = table_->GetOrCreateDocument(id);
      // `source` is raised before use, so the first id gets the content of row 1. An id that was
      // drawn twice ends with the later content.
      Fill(*document->GetData(), id, data_.RowOf(++source));
      table_->Update(document);
    }
    db_->Flush();
  }

  void Statement() override {
    for (const std::string& statement : data_.statements) Execute(statement);
    // The statements carry their own ids, so the counter has to catch up. After 1,000,000 rows and
    // 100,000 statements the next row appended is 1,100,001.
    row_count_ += static_cast<int32_t>(data_.statements.size());
    db_->Flush();
  }

  void Commit() override {
    for (int32_t i = 0; i < data_.commits; ++i) Insert(1);
  }

  void Key(Answer& answer) override {
    const Ref<IRkDBHashIndex> index = db_->GetIndexes()->GetHashIndex("Keys");
    // The group is never inserted; it only supplies a value of the type of the Key field, which is
    // filled again for each search.
    const Ref<IRkDBValue> value = table_->NewGroup()->GetValueItem(kKey);
    for (const std::string& key : data_.keys) {
      value->SetValue(key);
      // The peer adds the Id column here, so the answers agree only while a row's number in the
      // table equals its Id.
      answer.Add(index->Find(value)->First());
    }
  }

  void Filter(Answer& answer) override {
    const Ref<IRkDBBitIndex> cats = db_->GetIndexes()->GetBitIndex("Cats");
    const Ref<IRkDBBitIndex> regions = db_->GetIndexes()->GetBitIndex("Regions");
    for (const Row& filter : data_.filters) {
      answer.Add(
          cats->GetBits(filter.cat)->Combine(regions->GetBits(filter.region), boAnd)->Count());
    }
  }

  void Word(Answer& answer) override { CountMatches("", data_.words, "", answer); }
  void Prefix(Answer& answer) override { CountMatches("", data_.prefixes, "*", answer); }
  void Contains(Answer& answer) override { CountMatches("*", data_.infixes, "*", answer); }

  void Mark(Answer& answer) override {
    // The words are joined by spaces, and the last one ends in "*" and so stands for a prefix.
    std::string query;
    for (const std::string& word : data_.marked_words) query += word + ' ';
    std::string marked;
    for (int32_t i = 0; i < data_.markings; ++i) {
      RkDBMarkDocumentRelevance(data_.document, "txt", query, "<b>\x01</b>", marked);
    }
    // Each turn does the same work, so the last text is enough. It is hashed whole because its two
    // ends would not show a word marked wrongly in the middle.
    answer.AddWhole(marked);
  }

  void Combine(Answer& answer) override {
    for (int32_t i = 0; i < data_.combinations; ++i) {
      // The clone is what gets combined, so `left_set_` serves the next turn unchanged. The peer
      // pays for a copy too.
      answer.Add(left_set_->Clone()->Combine(right_set_, boAnd)->Count());
    }
  }

 private:
  void Execute(std::string_view statement) {
    // A failed statement comes back as a text and not as an exception; unchecked, it would pass
    // unnoticed.
    const std::string error = db_->ExecuteQuery(statement, false);
    if (!error.empty()) throw std::runtime_error(error);
  }

  void AppendRow() {
    const Ref<IRkDBGroup> group = table_->NewGroup();
    // Raised first, so ids start at 1, the lowest that RowOf takes.
    ++row_count_;
    Fill(*group, row_count_, data_.RowOf(row_count_));
    table_->Insert(group);
  }

  void ReadRow(int32_t id, Answer& answer) {
    // The fields must go into the digest in the order of the peer's ReadRow: three integers, then
    // two texts.
    const Ref<IRkDBGroup> group = table_->GetDocument(id)->GetData();
    for (const Field field : {kId, kCat, kRegion}) {
      answer.Add(group->GetValueItem(field)->GetValue().ToInteger());
    }
    for (const Field field : {kKey, kTitle}) {
      answer.Add(group->GetValueItem(field)->GetValue().ToString());
    }
  }

  void CountMatches(const char* before, const std::vector<std::string>& texts, const char* after,
                    Answer& answer) {
    const Ref<IRkDBStringIndex> index = db_->GetIndexes()->GetStringIndex("Titles");
    for (const std::string& text : texts) {
      // For the infix "hal" the query is "*hal*", for the prefix "wha" it is "wha*".
      answer.Add(index->Search(before + text + after, idx_smWords, nullptr)->Count());
    }
  }

  // Held by reference, so the dataset must outlive the contender.
  const Dataset& data_;
  Ref<IRkDBDatabase> db_;
  Ref<IRkDBTable> table_;
  int32_t row_count_ = 0;
  // Null until PrepareQueries has run, which Combine relies on.
  Ref<IRkBitArray> left_set_;
  Ref<IRkBitArray> right_set_;
};

}  // namespace

std::unique_ptr<Contender> MakeRkdbContender(const Dataset& data) {
  return std::make_unique<RkdbContender>(data);
}

}  // namespace bench
