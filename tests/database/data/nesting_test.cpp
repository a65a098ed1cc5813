// Trees of schemas and rows as deep as they may be, on a thread with no more stack than a host's.

#include <gmock/gmock.h>

#include <string>

#include "database/data/group.h"
#include "database/data/row_format.h"
#include "storage/factories.h"
#include "storage/objects/stream_action.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"
#include "support/expectations.h"
#include "support/thread_stack.h"

namespace rkdb {
namespace {

constexpr std::string_view kTooDeep = "Stored objects are nested too deeply";

Ref<IRkPacketStorage> NewStorage() {
  return RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
}

// `depth` groups within one another below the root; the innermost holds a value and an array.
Ref<RkPersistStructInfo> Chain(int depth, const Ref<IRkPacketStorage>& storage) {
  auto root = MakeRef<RkPersistStructInfo>(storage, "T");
  RkPersistStructInfo* schema = root.Get();
  for (int level = 0; level < depth; ++level)
    schema = schema->AddField(dbtGroup, "G").SubStruct.Get();
  schema->AddField(dbtInteger, "I");
  schema->AddField(dbtString, "S").Info.IsArray = true;
  return root;
}

// The group of the innermost level.
IRkDBGroup& Innermost(IRkDBGroup& row) {
  IRkDBGroup* group = &row;
  while (group->GetStructInfo()->GetFieldType(0) == dbtGroup) group = group->GetGroupItem(0).Get();
  return *group;
}

// `row` as it reads back through `schema`.
std::string ReadBack(const Ref<RkDBGroupImpl>& row, const Ref<RkPersistStructInfo>& schema) {
  const auto copy = MakeRef<RkDBGroupImpl>(schema);
  UnpackGroup(AsBytes(PackData(row)), *copy);
  return copy->AsText() == row->AsText() ? "same " : "differs ";
}

std::string StreamOf(RkPersistStructInfo& schema) {
  RkPersistAction_to_stream writer;
  schema.OnPersistAction(writer);
  return writer.Writer().GetDataString();
}

Ref<RkPersistStructInfo> FromStream(const std::string& data) {
  auto read = MakeRef<RkPersistStructInfo>(RkGetTemporaryPacketStorage(true), 0);
  RkPersistAction_to_stream reader(*read, data);
  read->OnPersistAction(reader);
  return read;
}

Ref<RkPersistStructInfo> ThroughStream(RkPersistStructInfo& schema) {
  return FromStream(StreamOf(schema));
}

// What a peer could send, though no schema that may be written is this deep: a level of a chain
// repeated `depth` times above its innermost schema.
std::string StreamOfChain(int depth) {
  const Ref<RkPersistStructInfo> one = Chain(1, NewStorage());
  const std::string whole = StreamOf(*one);
  const std::string innermost = StreamOf(*one->Fields()[0].SubStruct);
  std::string data;
  for (int level = 0; level < depth; ++level)
    data += whole.substr(0, whole.size() - innermost.size());
  return data + innermost;
}

TEST(NestingTest, TheDeepestTreeIsKeptAndReadOnAModestStack) {
  const auto outcome = RunInChildWithStack(kHostStack, [] {
    const auto storage = NewStorage();
    const Ref<RkPersistStructInfo> schema = Chain(kMaxPersistNesting, storage);
    const auto row = MakeRef<RkDBGroupImpl>(schema);
    Innermost(*row).GetValueItem(0)->SetValue(7);
    Innermost(*row).GetArrayItem(1)->SetCount(2);

    const auto loaded = MakeRef<RkPersistStructInfo>(storage, schema->Save());
    const auto target = NewStorage();
    const auto copy = MakeRef<RkPersistStructInfo>(target, loaded->StoreInstanceTo(target));
    std::string results = ReadBack(row, loaded) + ReadBack(row, copy) +
                          ReadBack(row, ThroughStream(*copy)) + ReadBack(row, schema);
    copy->Erase();
    results += std::to_string(target->GetPacketCount()) + ' ';

    const Ref<RkPersistStructInfo> deeper = Chain(kMaxPersistNesting + 1, storage);
    const int32_t deeper_id = deeper->Save();
    results += Raised([&] { MakeRef<RkPersistStructInfo>(storage, deeper_id); }) + ' ';
    results += Raised([&] { ThroughStream(*deeper); }) + ' ';
    results += ReadBack(row, FromStream(StreamOfChain(kMaxPersistNesting)));
    return results + Raised([&] { FromStream(StreamOfChain(kMaxPersistNesting + 1)); });
  });
  EXPECT_EQ(outcome.exit_code, 0);
  const std::string too_deep(kTooDeep);
  EXPECT_EQ(outcome.output,
            "same same same same 0 " + too_deep + ' ' + too_deep + " same " + too_deep);
}

TEST(NestingTest, ASchemaThatHoldsOneNestedSchemaTwiceIsRefused) {
  const auto storage = NewStorage();
  const auto schema = MakeRef<RkPersistStructInfo>(storage, "T");
  schema->AddField(dbtGroup, "A").SubStruct->AddField(dbtGroup, "B");
  schema->AddField(dbtGroup, "C");
  const int32_t id = schema->Save();
  int32_t nested_id = schema->Fields()[0].SubStruct->ID();
  const ByteSpan bytes = PacketWriter(*storage, id).bytes();
  CopyBytes(BytesOf(nested_id), bytes.last(sizeof nested_id));
  EXPECT_EQ(Raised([&] { MakeRef<RkPersistStructInfo>(storage, id); }),
            "Stored object " + std::to_string(nested_id) + " is referred to more than once");
}

// A damaged tree may store 0 for a nested schema, which then loads as an empty one of its own; the
// schemas around it still load in full, and the next tree on the thread too.
TEST(NestingTest, ANestedSchemaStoredAsZeroLeavesTheRestOfItsTreeWhole) {
  const auto storage = NewStorage();
  const auto schema = MakeRef<RkPersistStructInfo>(storage, "T");
  schema->AddField(dbtGroup, "A")
      .SubStruct->AddField(dbtGroup, "B")
      .SubStruct->AddField(dbtInteger, "I");
  schema->AddField(dbtGroup, "C").SubStruct->AddField(dbtInteger, "J");
  const int32_t id = schema->Save();
  int32_t none = 0;
  CopyBytes(BytesOf(none), PacketWriter(*storage, id).bytes().last(sizeof none));

  const auto loaded = MakeRef<RkPersistStructInfo>(storage, id);
  const RkPersistStructInfo& a = *loaded->Fields()[0].SubStruct;
  ASSERT_EQ(a.Fields().size(), 1);
  EXPECT_EQ(a.Fields()[0].SubStruct->Fields().size(), 1);
  EXPECT_EQ(loaded->Fields()[1].SubStruct->Fields().size(), 0);
  const Ref<RkPersistStructInfo> next = Chain(3, storage);
  EXPECT_EQ(Innermost(*MakeRef<RkDBGroupImpl>(MakeRef<RkPersistStructInfo>(storage, next->Save())))
                .GetStructInfo()
                ->GetFieldCount(),
            2);
}

}  // namespace
}  // namespace rkdb
