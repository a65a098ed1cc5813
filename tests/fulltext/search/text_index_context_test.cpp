/*
 * Creates, fills, reopens and copies a text index context, in files and once in memory. Open
 * replaces the current context, AddWords stores words through TWordsDatabase40, and Find runs the
 * other way, from a query to word numbers and back to the stored strings. Reopening between these
 * calls shows what reached the container and not just memory.
 */
#include "fulltext/search/text_index_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fulltext/engine/objects/object_list.h"
#include "fulltext/search/text_search.h"
#include "fulltext/search/words_database.h"
#include "storage/factories.h"
#include "storage/packets/packet_access.h"
#include "support/expectations.h"
#include "support/temp_dir.h"
#include "words/word_scanner.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TextIndexContextTest : public testing::Test {
 protected:
  void Open(std::string_view name, int32_t mode) {
    // The old context is released first, since the assignment below would otherwise open the file
    // while the old one still held it.
    context = nullptr;
    context = OpenContextFile<TTextIndexContext40a>(dir.File(name), mode);
  }

  void AddWords(std::string_view text) {
    const auto words = MakeRef<TWordsDatabase40>(context->WordsBase(), context->WordIndex(), 300);
    ForEachWord(text, context->Settings(),
                [&](std::string_view word, size_t /*start*/) { words->AddWord(word); });
    words->Flush();
  }

  RkStrArray Find(std::string_view query) {
    const auto request =
        PrepareRequest(query, nullptr, {}, *context->WordIndex(), nullptr, context->Settings());
    RkStrArray words;
    // The set is dereferenced unchecked, so the query must hold something to search for; "*" alone
    // gives no set. A word without matches gives an empty one.
    for (const int32_t number : Members(*request->GetBits(-1))) {
      words.push_back(context->WordsBase()->GetFieldString(number, 1));
    }
    return words;
  }

  const TempDir dir;
  Ref<TTextIndexContext40a> context;
};

TEST_F(TextIndexContextTest, FindsItsWordsAfterReopening) {
  Open("index", kContainerCreate);
  AddWords("Mail x-y.z. \xA8\xEB\xEA\xE0, whale");  // Ёлка
  Open("index", kContainerWrite);
  // These words join those of the first session, so they need numbers that do not clash with the
  // ones already stored.
  AddWords("WHALER \xB2T");
  Open("index", kContainerRead);
  EXPECT_THAT(Find("whale*"), ElementsAre("whale", "WHALER"));
  // "~nail" finds "Mail" despite another letter and case. The \xB2 of "\xB2T" was stored as a
  // Latin I, so "it" finds it, and results come in the order of the word numbers.
  EXPECT_THAT(Find("x-y.z ~nail it"), ElementsAre("Mail", "x-y.z", "IT"));
  EXPECT_THAT(Find("\xE5\xEB\xEA\xE0"), ElementsAre("\xC5\xEB\xEA\xE0"));  // елка finds Елка
  // The # asks for the exact case, and the stored word is "Mail".
  EXPECT_THAT(Find("#mail"), IsEmpty());
  EXPECT_EQ(context->ParamText(), "");
  EXPECT_EQ(Raised([&] { context->IndexVersion(); }),
            "IndexVersion not implemented for class: TTextIndexContext40a");
}

TEST_F(TextIndexContextTest, ACopyKeepsDocumentsAndTheRecoder) {
  Open("index", kContainerCreate);
  for (std::string id : {"\2zz", "\1b", "\2ba"}) {
    // Records have a fixed size of 256 bytes, so the rest is filled with zeros.
    id.resize(256);
    context->DocBits()->SetBit(context->DocIdBase()->AppendRecord(AsWritableBytes(id)), true);
  }
  const int32_t recoder_id = context->DocIdRecoder()->Save();
  // The packet is changed behind the recoder's back, which makes its content recognisable in the
  // copy: 42 at offset 8 reads as 2A000000 in little-endian order.
  StoreLE<int32_t>(PacketWriter(*context->Storage(), recoder_id).bytes(), 8, 42);
  Open("index", kContainerRead);
  {
    // The inner block releases the copy before it is opened again below.
    const auto copy =
        OpenContainerFile(1, MakeRef<TContainerTable>(), dir.File("copy"), kContainerCreate);
    copy->SetRoot(0, context->StoreTo(*copy));
  }
  Open("copy", kContainerRead);
  // Records 1, 2 and 3 hold "zz", "b" and "ba", so sorting them gives 2, 3, 1.
  EXPECT_THAT(Words(*context->DocIdIndex()->OrderRecords(context->DocBits()->Bits(), 0, {})),
              ElementsAre(2, 3, 1));
  EXPECT_EQ(RkReadPacketString(*context->Storage(), context->DocIdRecoder()->ID()),
            FromHex("00000000 00000000 2A000000"));
}

// On a container that counts its packets and refuses to delete one twice.
TEST_F(TextIndexContextTest, StoresItsStandardObjectsAndErasesAllButTheSettings) {
  const auto storage = RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
  const auto container = MakeRef<TAbstractPacketContainer>(1, MakeRef<TContainerTable>(), storage);
  context = OpenContextIn<TTextIndexContext40a>(container);
  AddWords("some words");
  std::string objects;
  for (const TQelObjectRef& object : ReadObjectList(*container->NewVirtualFile(context->Save()))) {
    objects += Format("%d:%d ", object.ObjectId, object.qelClassID);
  }
  EXPECT_EQ(objects, "102:78 107:61 117:11 118:11 121:11 122:11 ");

  context->Erase();
  // The second call must find nothing left to delete, because the storage refuses to delete a
  // packet twice.
  context->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 2);
}

TEST_F(TextIndexContextTest, AnEmptyFileOpensReadOnlyWithNothingInIt) {
  // The returned reference is dropped at once, so nothing here keeps the file open, and no context
  // has been stored in it.
  OpenContainerFile(1, MakeRef<TContainerTable>(), dir.File("empty"), kContainerCreate);
  Open("empty", kContainerRead);
  EXPECT_EQ(context->Settings().MaxWordLen, 64);
  // Opened for reading, the context creates no indexes of its own, so callers must expect null
  // here.
  EXPECT_EQ(context->WordIndex(), nullptr);
  EXPECT_EQ(context->DocIdIndex(), nullptr);
}

}  // namespace
}  // namespace rkdb
