// A container file of the older engine is patched, and then opened as a context: read, searched,
// copied, changed, and rebuilt or erased.
#include "frame/errors.h"
#include "fulltext/search/text_index_context.h"
#include "fulltext/search/text_search.h"
#include "fulltext/search/words_database.h"
#include "page_patches.h"
#include "sample_database.h"
#include "storage/bitsets/persist_bit_array.h"
#include "support/sample_context.h"
#include "support/temp_dir.h"
#include "target.h"

namespace rkdb {
namespace {

// The options are a sample, plus `kSamples` times an ending.
enum Sample : uint8_t { kActiveBase, kLockedBase, kTextIndex, kSamples };
enum Ending : uint8_t { kClose, kRebuild, kErase, kEndings };

constexpr int32_t kRecords = 7;

// A second base, with the types of field that the sample lacks and an index without history.
Ref<TAbstractBaseV01> NestedBase(SampleContext& db) {
  TObjFieldDescr fields[] = {
      {.Type = kShortStringField, .IndexID = 1, .ElemSize = 8},
      {.Type = kZeroEndedField, .ElemSize = 8},
      {.Type = kNestedField, .SubFieldCount = 2, .ArrayCount = 2},
      {.Type = kWordField},
      {.Type = kInt64Field},
      {},
  };
  const Ref<TAbstractBaseV01> base = db.GetBase("Nested", 1, 1, fields, 0);
  // Turns a null base into an exception, which the callers' `Try` can catch.
  RaiseIf(!base, "The second base is missing");
  base->Creator().TextIndex(1, 1, /*keep_history=*/false, RkDefaultCharset().WordChars, nullptr);
  return base;
}

void SetLockState(SampleContext& db, TIndexLockState state) {
  Try([&] { db.base->SetIndexesLockState(state, {}); });
  Try([&] { NestedBase(db)->SetIndexesLockState(state, {}); });
}

void Change(SampleContext& db, int32_t round) {
  Try([&] {
    // The first eight bytes are the short string, with its length in front and dots as filling.
    // The next eight are the zero-ended one, and the rest belongs to the nested field.
    std::string record = Format("\3r%sd....zero", round == 0 ? "e" : "o");
    record.append(4, '\0').append(21, '\2');
    NestedBase(db)->StoreRecord(1, AsWritableBytes(record));
  });
  const std::string titles[] = {"red reed", "Blue", "reed red x", ""};
  // Round 0 stores records 1 to 6, round 1 stores 2, 4 and 6, and round 2 stores 3 and 6. Each
  // round reaches 6, after which it also appends a record.
  for (int32_t rec = 1 + round; rec < kRecords; rec += 1 + round) {
    const int32_t n = rec + round;
    std::vector<std::byte> record = SampleRow{.region = static_cast<uint8_t>(n),
                                              .tags = {n % 2, n % 3, 2},
                                              .title = titles[n % std::size(titles)],
                                              .weight = n % 3}
                                        .ToRecord();
    Try([&] { db.base->StoreRecord(rec, record); });
    if (rec + 1 == kRecords) Try([&] { db.base->AppendRecord(record); });
  }
  for (TAbstractMemo* memos : {db.notes.Get(), db.drafts.Get()}) {
    Try([&] {
      // Rounds 0, 1 and 2 take memos 1, 2 and 1, so the last round changes one that may already
      // exist.
      const Ref<IRkDataFile> memo = memos->GetMemo(1 + round % 2);
      memo->SetLong(round, 1);
      memos->SetMemo(1 + round % 2, memo);
    });
  }
  // Deletes record 4, 3 or 2, a different one in each round.
  Try([&] { db.base->DeleteRecord(4 - round); });
}

void Read(SampleContext& db) {
  const Ref<IRkBitArray> records = RkAllocTemporaryBitArray();
  records->SetRange(1, kRecords, true);
  Try([&] { SomeMembers(*db.base->GetRecords()); });
  Try([&] { SomeMembers(*db.notes->GetMemoRecords()); });
  for (int32_t rec = 1; rec <= kRecords; ++rec) {
    Try([&] { db.base->GetFieldString(rec, SampleRow::kTitle); });
    Try([&] { db.notes->GetMemo(rec)->GetLong(0); });
    Try([&] { db.region_cache->Values().ReadInt(rec); });
    // Combines into a clone, since `records` must still hold the whole range for the sorting
    // below.
    Try([&] { db.tag_sets->CombineInto(rec - 1, records->Clone(), boAnd); });
  }
  Try([&] { db.tag_order->OrderRecords(records, 0, {}); });
  Try([&] { db.length_order->OrderRecords(records, TUsualIndV01::kOrderDescending, {}); });
  for (const std::string_view pattern : {"red", "*e?d", "~rex"}) {
    Try([&] { db.title_words->Search(pattern, {}); });
  }
}

void Rebuild(SampleContext& db) {
  // Starts with `lsActive`, so that a sample left locked goes through the same change to invalid
  // and back as one that was not.
  for (const TIndexLockState state : {lsActive, lsInvalid, lsActive}) SetLockState(db, state);
}

void Change(TTextIndexContext40a& db, int32_t round) {
  Try([&] {
    const auto words = MakeRef<TWordsDatabase40>(db.WordsBase(), db.WordIndex(), 300);
    for (const std::string_view word : {"red", "Reed", "rex"}) words->AddWord(word);
    words->Flush();
  });
  for (std::string id : {"\2zz", "\1b"}) {
    // The first byte of an ID is its length, and the record is filled up to 256 bytes with a byte
    // that depends on the round.
    id.resize(256, static_cast<char>(round));
    Try([&] { db.DocBits()->SetBit(db.DocIdBase()->AppendRecord(AsWritableBytes(id)), true); });
  }
}

void Read(TTextIndexContext40a& db) {
  // Damage can leave the index or the base missing. A request can also come out null, which is
  // checked below.
  if (!db.WordIndex() || !db.WordsBase()) return;
  const auto request =
      PrepareRequest("r* ~red", nullptr, {}, *db.WordIndex(), nullptr, db.Settings());
  const Ref<IRkBitArray> words = request ? request->GetBits(kAllWords) : nullptr;
  if (!words) return;
  // The members found in the index serve as record numbers in the base of words.
  for (const int32_t word : SomeMembers(*words)) db.WordsBase()->GetFieldString(word, 1);
}

void Rebuild(TTextIndexContext40a& db) {
  db.DocIdBase()->SetIndexesLockState(lsInvalid, {});
  db.DocIdBase()->Reindex({});
}

std::string MakeImage(Sample sample) {
  const std::string path = ScratchFile("sample");
  if (sample == kTextIndex) {
    Change(*OpenContextFile<TTextIndexContext40a>(path, kContainerCreate), 0);
  } else {
    const auto db = OpenContextFile<SampleContext>(path, kContainerCreate);
    Change(*db, 0);
    if (sample == kLockedBase) SetLockState(*db, lsLocked);
    // Comes after the locking, so that the locked sample also has records stored while its indexes
    // were locked. The context is released at the end of this block, before the file is read.
    Change(*db, 1);
    Read(*db);  // stores the ranks
  }
  return ReadWholeFile(path);
}

template <class Context>
void WorkOn(const std::string& path, int ending) {
  const std::string copy_path = ScratchFile("copy");
  Try([&] {
    const auto db = OpenContextFile<Context>(path, kContainerRead);
    // Has its own guard, so that the copy is tried even when reading is refused.
    Try([&] { Read(*db); });
    db->StoreTo(*OpenContainerFile(1, MakeRef<TContainerTable>(), copy_path, kContainerCreate));
  });
  RequireModestSize(copy_path);
  Try([&] {
    const auto db = OpenContextFile<Context>(path, kContainerWrite);
    // `MakeImage` uses at most rounds 0 and 1, so round 2 brings changes that the image does not
    // have. The type of the context chooses the overloads of `Change`, `Read` and `Rebuild`.
    Change(*db, 2);
    if (ending == kRebuild) Try([&] { Rebuild(*db); });
    Try([&] { Read(*db); });
    // Last, because nothing is left to read or rebuild once the context is erased.
    if (ending == kErase) db->Erase();
  });
  RequireModestSize(path);
}

void Run(std::string_view bytes) {
  // Made at the first input and kept. The order must be that of `Sample`, whose values are the
  // indexes.
  static const std::string images[] = {MakeImage(kActiveBase), MakeImage(kLockedBase),
                                       MakeImage(kTextIndex)};
  const PatchInput input(bytes);
  const int sample = input.options % kSamples;
  // Options 5 means sample 2, the text index, and ending 1, the rebuild. From 9 on the
  // combinations repeat.
  const int ending = input.options / kSamples % kEndings;
  const Ref<IRkPageStorage> pages = PagesOf(images[sample]);
  // The first fill map is page 0 here, so records are looked for from page 1 on.
  ApplyPatches(*pages, 0, input.patches);
  const std::string path = ScratchFile("damaged");
  WriteWholeFile(path, ImageOf(*pages));
  sample == kTextIndex ? WorkOn<TTextIndexContext40a>(path, ending)
                       : WorkOn<SampleContext>(path, ending);
}

}  // namespace

// Nine seeds, so that each sample meets each ending.
const FuzzTarget kOlderContainerTarget{
    "older_container", [] { return PatchInput::Seeds(int{kSamples} * kEndings); }, Run};

}  // namespace rkdb
