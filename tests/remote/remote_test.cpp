/*
 * Tests the client and server stubs by running a database through a connection that turns each
 * call into bytes. A call on `remote` becomes a command, passes through the connection's `carry`
 * to a server stub, and ends at `local`; the reply goes back the same way. The fixture replaces
 * `carry` to log requests and, when `forged_reply` is set, to answer in the server's place. One
 * test compares whole runs of random work with a local database, and the others check exact bytes,
 * refusals and damaged input.
 */
#include <gmock/gmock.h>

#include <random>

#include "platform/format.h"
#include "remote/client_stubs.h"
#include "remote/server_stubs.h"
#include "remote/wire_transport.h"
#include "storage/temporary_storage.h"
#include "support/expectations.h"
#include "support/rows.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::PrintToString;
using testing::StartsWith;

// Gives databases made by Create a row compression, which the table created as COMPRESSED below
// calls for. It offers no callback.
class Compressing final : public Implements<IRkDBClientCallbackProvider> {
  Ref<IRkDBClientCallback> GetCallback(std::string_view) override { return nullptr; }
  Ref<IRkDBClientRowCompression> GetRowCompression() override {
    return MakeRef<ReversingCompression>();
  }
};

// Puts a schema into one comparable text, going down into nested groups by recursion. Field Guids
// are not part of the text, so comparing two descriptions says nothing about them.
std::string Describe(IRkDBStructInfo& schema) {
  std::string text = schema.GetName() + '(';
  for (int32_t i = 0; i < schema.GetFieldCount(); ++i) {
    const RkDBFieldInfo field = schema.GetFieldInfo(i);
    // The unary plus promotes a small type or an enum to int, which suits %d.
    text += Format("%s %d %d %d %s %s,", field.Name, +field.FieldType, +field.IsArray,
                   +field.DollarFlag, field.LinkTable,
                   field.StructInfo ? Describe(*field.StructInfo) : "");
  }
  return text + ')';
}

// Everything that a table answers as its rows change at random.
void WorkOnTable(IRkDBTable& table, IRkDBHashIndex& keys, std::vector<std::string>& answers) {
  // The fixed seed gives the local and the remote run the same numbers. This holds only while both
  // draw equally often, so a call that draws must not depend on which side is running.
  std::mt19937 random(6);
  answers.push_back(Describe(*table.GetStructInfo()));
  for (int step = 0; step < 60; ++step) {
    const Ref<IRkDBGroup> row = table.NewGroup();
    FillAtRandom(*row, random);
    // This must follow FillAtRandom, which would overwrite it. Five keys over 60 steps make the
    // index hold several rows for a key.
    row->GetValueByName("Key")->SetValue(step % 5);
    const int32_t inserted = table.Insert(row);
    // Ids run from 1 to 70 but there are only 60 inserts, so the calls meet existing, deleted and
    // unused rows.
    const Ref<IRkDBDocument> document = table.GetOrCreateDocument(1 + random() % 70);
    answers.push_back(Format("%d %s", inserted, document->AsText()));
    FillAtRandom(*document->GetData(), random);
    table.Update(document);
    answers.push_back(PrintToString(table.Delete(1 + random() % 70)));

    const int32_t row_id = 1 + random() % 70;
    const Ref<IRkDBDocument> found = table.GetDocument(row_id);
    // The tables have ten fields, Key to A, so step % 10 reaches each of them, the group and the
    // array included.
    const Variant value = table.GetScalarValue(row_id, step % 10);
    answers.push_back(found ? found->AsText() : "no row");
    // Null is handled first because ToString raises on it. The kind is recorded too, since a
    // number that came back in another kind could have the same text.
    answers.push_back(value.IsNull() ? "null" : Format("%d %s", +value.Kind(), value.ToString()));
    answers.push_back(PrintToString(Members(*keys.Find(row->GetItemByName("Key")))));
  }
  answers.push_back(PrintToString(Members(*table.GetExistingRows())));
  answers.push_back(PrintToString(Members(*keys.Find(nullptr))));
  answers.push_back(keys.GetMetaInfo("Meta.Index.Name"));
  // Failures count as answers: the remote run agrees only if the server's message arrives
  // unchanged.
  answers.push_back(Raised([&] { table.GetDocument(0); }));
  // G is a group nested in a row, not a row of the table, so its schema does not fit.
  answers.push_back(Raised([&] { table.Insert(table.NewGroup()->GetGroupByName("G")); }));
}

// Does the same work on whichever database it gets and returns the answers in order. The database
// must be new, since the CREATE queries, the counts and the table numbers depend on it.
std::vector<std::string> WorkOnDatabase(IRkDBDatabase& db) {
  std::vector<std::string> answers;
  // Plain comes first because field R of both tables links to it.
  for (const std::string name : {"Plain", "Packed"}) {
    for (const std::string& query :
         {"CREATE TABLE " + name +
              " (Key STRING, B BYTE, W WORD, I INTEGER, N INT30, L INT64, D DOUBLE, R "
              "LINK(Plain)[$],"
              " G (X INT30, H (Y STRING[])), A (Z WORD[])[])" +
              (name == "Packed" ? " COMPRESSED" : ""),
          "CREATE HASH INDEX " + name + "Keys ON " + name + " FIELD Key"}) {
      EXPECT_EQ(db.ExecuteQuery(query, false), "");
    }
    WorkOnTable(*db.GetTableByName(name), *db.GetIndexes()->GetHashIndex(name + "Keys"), answers);
  }
  db.SetUserValue(-5);
  db.SetProperty("name", "value");
  db.Flush();
  answers.push_back(Format("%d %s %d %d %d", db.GetUserValue(), db.GetProperty("name"),
                           db.GetTableCount(), db.GetIndexes()->GetCount(),
                           db.AllocBitArray()->Count()));
  answers.push_back(db.GetTable(1)->GetStructInfo()->GetName());
  answers.push_back(db.ExecuteQuery("DROP TABLE Plain", true));
  // Tables are numbered from 0, so 2 lies beyond the two created here.
  answers.push_back(Raised([&] { db.GetTable(2); }));
  // An unknown name yields a null reference, not an exception.
  EXPECT_FALSE(db.GetTableByName("None") || db.GetIndexes()->GetHashIndex("None"));
  return answers;
}

// Refusal("AppendResult", "IRkDBIndex") ends in "AppendResult(icmd: IRMICommand; var value:
// IRkDBIndex);". The marshaller's name tells which side refused, and whether a parameter or a
// result was at fault.
std::string Refusal(std::string_view marshaller, std::string_view type) {
  return Format("RMI not implemented: %s(icmd: IRMICommand; var value: %s);", marshaller, type);
}

// Serves `local` over a connection and holds `remote` as its client. The members are initialised
// in the order of their declaration, and that order matters: `remote` is built from the two above
// it, and `dir` outlives the database whose file it contains.
class RemoteTest : public testing::Test {
 protected:
  RemoteTest() {
    connection->carry = [this](const std::string& request) {
      // Drops the stub number, which depends on how many objects were published before, so that
      // the command id comes first.
      sent.push_back(request.substr(sizeof(int32_t)));
      // A forged reply keeps the request from reaching the server, and it stays in force for later
      // commands until it is cleared.
      return forged_reply.empty() ? connection->Serve(request) : forged_reply;
    };
  }

  Ref<IRkDBDatabase> Create(std::string_view name) const {
    Ref<IRkDBDatabase> db;
    RkDBCreate(dir.File(name), {.Provider = MakeRef<Compressing>()}, db);
    return db;
  }

  // Wraps an object in the chosen server stub and opens it as a client would. The handle must be
  // kept while it is in use, because its destructor removes the stub from the connection.
  template <class Server, class Interface>
  Ref<IRMIObjectHandle> Publish(const Ref<Interface>& object) const {
    return connection->Open(connection->Publish(MakeRef<Server>(object)));
  }

  // The database as the code that sets up a connection would pass it.
  Ref<IRkDBDatabase> Connect() const {
    const auto greeting = MakeRef<WireCommand>(*connection, 0);
    RMIProvider().AppendResult(*greeting, local);
    Ref<IRkDBDatabase> db;
    // The bytes of the greeting, a tag and a stub number, are read as if received. No request is
    // carried, so this works before the constructor has replaced `carry`.
    RMIProvider().ExtractResult(*MakeRef<WireCommand>(*connection, 0, greeting->Values()), db);
    return db;
  }

  // Works on `local` directly, so none of it shows up in `sent`. Row 1 holds A = 7 and an empty G.
  void CreateSmallTable() {
    ASSERT_EQ(local->ExecuteQuery("CREATE TABLE T (A BYTE, G (S STRING)[])", false), "");
    ASSERT_EQ(local->ExecuteQuery("CREATE HASH INDEX H ON T FIELD A", false), "");
    ASSERT_EQ(local->ExecuteQuery("INSERT INTO T VALUES (7)", false), "");
  }

  // How a server stub fails on a command with these integers and hexadecimal strings.
  std::string ServerAnswer(const Ref<IRMIObjectHandle>& handle, int32_t id,
                           const std::vector<Variant>& values = {}) const {
    const Ref<IRMICommand> cmd = handle->NewCommand(id);
    for (const Variant& value : values) {
      value.Kind() == varString ? cmd->AddString(FromHex(value.ToString()))
                                : cmd->AddInteger(value.ToInteger());
    }
    // Execute throws ServerFailure for a reply that reports failure, so this type shows that the
    // error came from the server and not from the client's own code.
    return Raised<ServerFailure>([&] { handle->Execute(cmd); });
  }

  // Prepares a successful reply with one string value. The success byte in front means that
  // `forged_reply` is never empty afterwards, even for an empty string, and so it takes effect.
  void ForgeReply(std::string_view string_value) {
    const auto reply = MakeRef<WireCommand>(*connection, 0);
    reply->AddString(string_value);
    forged_reply = WireConnection::kSuccess + reply->Values();
  }

  // The commands sent since the last call, as hexadecimal text: the id, then the bytes of the
  // values.
  std::vector<std::string> TakeSent() {
    std::vector<std::string> texts;
    // The exchange leaves `sent` empty for the next call.
    for (const std::string& request : std::exchange(sent, {})) {
      std::string text = Format("%x", LoadLE<int32_t>(AsBytes(request)));
      for (const char c : request.substr(sizeof(int32_t))) {
        // Bytes from 'A' up appear as a space and the character, others as two hex digits.
        // GetTable(0) sends the tag i and four zero bytes, which gives "104 i00000000".
        text +=
            c >= 'A' ? Format(" %s", std::string(1, c)) : Format("%.2x", static_cast<uint8_t>(c));
      }
      texts.push_back(text);
    }
    return texts;
  }

  const TempDir dir;
  const Ref<IRkDBDatabase> local = Create("served");
  const Ref<WireConnection> connection = MakeRef<WireConnection>();
  // Connect uses `local` and `connection`, so it has to stay below them.
  const Ref<IRkDBDatabase> remote = Connect();
  std::vector<std::string> sent;
  // Empty means that the server answers.
  std::string forged_reply;
};

TEST_F(RemoteTest, AnswersAsALocalDatabaseDoes) {
  const int32_t temporary_packets = RkGetTemporaryPacketStorage(true)->GetPacketCount();
  // The expected answers come from a second new database, because the run changes the one it works
  // on.
  const std::vector<std::string> expected = WorkOnDatabase(*Create("other"));
  EXPECT_THAT(WorkOnDatabase(*remote), testing::ElementsAreArray(expected));
  EXPECT_EQ(remote->GetGUID(), local->GetGUID());
  // Rows and bit arrays that crossed must have given back their temporary packets by now.
  EXPECT_EQ(RkGetTemporaryPacketStorage(true)->GetPacketCount(), temporary_packets);
}

TEST_F(RemoteTest, SpeaksTheCommandIdsWithTheirValuesInOrder) {
  CreateSmallTable();
  remote->GetUserValue();
  const Ref<IRkDBTable> table = remote->GetTableByName("T");
  remote->GetTableCount();
  remote->GetTable(0);
  remote->GetProperty("P");
  remote->ExecuteQuery("Q", true);
  remote->AllocBitArray();
  remote->GetGUID();
  const Ref<IRkDBIndexCollection> indexes = remote->GetIndexes();
  remote->SetUserValue(2);
  remote->SetProperty("P", "V");
  remote->Flush();
  // A string is its tag, its length and its bytes, as in "s01 P". There is no 107, because the
  // result of AllocDataFile cannot cross.
  EXPECT_THAT(TakeSent(), ElementsAre("101", "102 s01 T", "103", "104 i00000000", "105 s01 P",
                                      "106 s01 Q i01000000", "108", "109", "10A", "10B i02000000",
                                      "10C s01 P s01 V", "10D"));

  table->NewGroup();
  table->Insert(table->NewGroup());
  table->Update(table->GetOrCreateDocument(1));
  table->GetExistingRows();
  table->GetScalarValue(1, 2);
  table->Delete(2);
  // Two calls of NewGroup lead to a single 301, so the client keeps the schema.
  // GetOrCreateDocument(1) asks with 303, the command for reading a row, and Update sends the row
  // back as the bytes 07 00.
  EXPECT_THAT(TakeSent(),
              ElementsAre("301", "306 s020000", "303 i01000000", "309 i01000000 s020700", "302",
                          "304 i01000000 i02000000", "308 i02000000"));

  indexes->GetCount();
  // H exists on the server, yet the answer is null, and no command for this call appears between
  // 201 and 206 below.
  EXPECT_FALSE(indexes->GetIndexByName("H"));
  const Ref<IRkDBHashIndex> index = indexes->GetHashIndex("H");
  index->GetMetaInfo("M");
  // The key is taken from a local row with A = 7 and travels as a string of the single byte 07.
  index->Find(local->GetTable(0)->GetDocument(1)->GetData()->GetItem(0));
  EXPECT_THAT(TakeSent(), ElementsAre("201", "206 s01 H", "802 s01 M", "803 s0107"));
}

TEST_F(RemoteTest, RepliesInTheDocumentedForms) {
  CreateSmallTable();
  // Adds a 1 to every command, even one without parameters, where the server leaves it unread. For
  // 303 and 308 it is the row id.
  const auto reply_to = [](const Ref<IRMIObjectHandle>& handle, int32_t id) {
    const Ref<IRMICommand> cmd = handle->NewCommand(id);
    cmd->AddInteger(1);
    return handle->Execute(cmd);
  };
  Guid guid = local->GetGUID();
  EXPECT_EQ(reply_to(Publish<srvobject_IRkDBDatabase_stub>(local), 0x109)->GetString(),
            AsChars(BytesOf(guid)));

  const auto table = Publish<srvobject_IRkDBTable>(local->GetTable(0));
  // The order counts: row 1 is read as A = 7 with no elements in G, deleted with the answer 1, not
  // found by the second delete, and then read as an empty string.
  EXPECT_EQ(reply_to(table, 0x303)->GetString(), FromHex("07 00"));
  EXPECT_EQ(reply_to(table, 0x308)->GetInteger(), 1);
  EXPECT_EQ(reply_to(table, 0x308)->GetInteger(), 0);
  EXPECT_EQ(reply_to(table, 0x303)->GetString(), "");

  const auto guid_of = [](RkDBFieldInfo field) {
    return std::string(AsChars(BytesOf(field.Guid)));
  };
  const RkDBFieldInfo a = local->GetTable(0)->GetStructInfo()->GetFieldInfo(0);
  const RkDBFieldInfo g = local->GetTable(0)->GetStructInfo()->GetFieldInfo(1);
  // A schema is its name, a four-byte field count and the fields. Each field is a Guid, a name, a
  // type and two flags; the schema of a group, here T.G, follows directly after its field.
  EXPECT_EQ(reply_to(table, 0x301)->GetString(),
            FromHex("0154 02000000") + guid_of(a) + FromHex("0141 00 00 00") + guid_of(g) +
                FromHex("0147 08 01 00  03542E47 01000000") +
                guid_of(g.StructInfo->GetFieldInfo(0)) + FromHex("0153 06 00 00"));
}

TEST_F(RemoteTest, AResultThatCannotCrossIsRefusedOnBothSides) {
  CreateSmallTable();
  const Ref<IRkDBIndexCollection> indexes = remote->GetIndexes();
  const Ref<IRkDBHashIndex> index = indexes->GetHashIndex("H");
  // The table that `remote` hands out can fetch rows, so it would not fail here. The base stubs on
  // both ends leave these methods to the marshaller, which refuses them.
  const auto base_table =
      MakeRef<remote_IRkDBTable_stub>(Publish<srvobject_IRkDBTable_stub>(local->GetTable(0)));
  const struct {
    const char* id;
    const char* type;
    std::function<void()> call;
  } cases[] = {
      {"107", "IRkDataFile", [&] { remote->AllocDataFile(); }},
      {"202", "IRkDBIndex", [&] { indexes->GetIndex(0); }},
      {"203", "IRkDBBitIndex", [&] { indexes->GetBitIndex("H"); }},
      {"204", "IRkDBManualBitIndex", [&] { indexes->GetManualBitIndex("H"); }},
      {"205", "IRkDBUsualIndex", [&] { indexes->GetUsualIndex("H"); }},
      {"207", "IRkDBStringIndex", [&] { indexes->GetStringIndex("H"); }},
      {"303", "IRkDBDocument", [&] { base_table->GetDocument(1); }},
      {"305", "IRkDBGroup", [&] { base_table->NewGroup(); }},
      {"307", "IRkDBDocument", [&] { base_table->GetOrCreateDocument(1); }},
      {"801", "RkDBIndexType", [&] { index->GetIndexType(); }},
  };
  // Each call runs twice. The real server first fails to append the result; then a forged success
  // takes the client as far as extracting it, which fails in turn.
  for (const auto& c : cases) {
    sent.clear();
    // The previous case left its forged reply in place, and the server would not be asked with it.
    forged_reply.clear();
    EXPECT_EQ(Raised<ServerFailure>(c.call), Refusal("AppendResult", c.type));
    EXPECT_THAT(TakeSent(), ElementsAre(StartsWith(c.id)));
    ForgeReply("");
    EXPECT_EQ(Raised(c.call), Refusal("ExtractResult", c.type));
  }
}

TEST_F(RemoteTest, AParameterThatCannotCrossIsRefusedOnBothSides) {
  CreateSmallTable();
  const auto table_handle = Publish<srvobject_IRkDBTable_stub>(local->GetTable(0));
  const auto index_handle =
      Publish<srvobject_IRkDBHashIndex_stub>(local->GetIndexes()->GetHashIndex("H"));
  const auto table = MakeRef<remote_IRkDBTable_stub>(table_handle);
  const struct {
    Ref<IRMIObjectHandle> handle;
    int32_t id;
    const char* type;
    std::function<void()> call;
  } cases[] = {
      {table_handle, 0x306, "IRkDBGroup", [&] { table->Insert(nullptr); }},
      {table_handle, 0x309, "IRkDBDocument", [&] { table->Update(nullptr); }},
      {table_handle, 0x30A, "IRkDBDataListener", [&] { table->AddListener("A", nullptr); }},
      {index_handle, 0x803, "IRkDBDataObject",
       [&] { MakeRef<remote_IRkDBHashIndex_stub>(index_handle)->Find(nullptr); }},
  };
  for (const auto& c : cases) {
    sent.clear();
    EXPECT_EQ(Raised(c.call), Refusal("AppendParam", c.type));
    // The client refuses while it builds the command, so nothing may have been sent.
    EXPECT_THAT(sent, ElementsAre());
    // A handmade command gets past the client's refusal and reaches the one on the server.
    EXPECT_EQ(ServerAnswer(c.handle, c.id, {"41"}), Refusal("ExtractParam", c.type));
  }

  // These types are tried on the marshaller directly, with no command of a stub in between.
  const auto cmd = MakeRef<WireCommand>(*connection, 0);
  TPercentCallBack callback;
  EXPECT_EQ(Raised([&] { RMIProvider().ExtractParam(*cmd, callback); }),
            Refusal("ExtractParam", "TPercentCallBack"));
  EXPECT_EQ(Raised([&] { RMIProvider().AppendParam(*cmd, idx_smText); }),
            Refusal("AppendParam", "RkDBStringIndexSearchMode"));
  EXPECT_THROW(RMIProvider().AppendResult(*cmd, Ref<IRkBitArray>()), Exception);
  EXPECT_THROW(RMIProvider().AppendResult(*cmd, Ref<IRkDBStructInfo>()), Exception);
  // A refused value must not leave a tag or part of itself in the command.
  EXPECT_EQ(cmd->Values(), "");
}

TEST_F(RemoteTest, ABadRequestChangesNoTable) {
  CreateSmallTable();
  const auto table = Publish<srvobject_IRkDBTable>(local->GetTable(0));
  // 0x101 is a command of the database, not of a table, and 0x30B follows the highest table
  // command used here, 0x30A.
  EXPECT_EQ(ServerAnswer(table, 0x101), "Invalid command ID: 257");
  EXPECT_EQ(ServerAnswer(table, 0x30B), "Invalid command ID: 779");
  EXPECT_EQ(ServerAnswer(table, 0x303, {-1}), "Invalid nRec: FFFFFFFF");
  EXPECT_EQ(ServerAnswer(table, 0x309, {0, "01 00"}), "Invalid nRec: 0");
  // A sound record is A and then G, as in 07 00. The second one here announces a text of 5 bytes
  // and has 1, and the last has a byte left over after 09 00.
  const std::pair<const char*, const char*> records[] = {
      {"", "Stream read error"},
      {"09 01 05 61", "Stream read error"},
      {"09 FF FF FF FF 00", "Stream read error"},
      {"09 00 00", "BinaryRecUnpack: invalid data size was readed from stream"},
  };
  for (const auto& [record, failure] : records) {
    EXPECT_EQ(ServerAnswer(table, 0x306, {record}), failure);
    EXPECT_EQ(ServerAnswer(table, 0x309, {1, record}), failure);
  }
  EXPECT_THAT(Members(*local->GetTable(0)->GetExistingRows()), ElementsAre(1));
  // The bad records that hold an A start with 09, so a partly applied update would show as A: 9.
  EXPECT_EQ(local->GetTable(0)->GetDocument(1)->AsText(), "DocID: 1, Data: ( A: 7, G: [  ] )");
}

TEST_F(RemoteTest, ABadReplyRaisesAndLeavesNothingBehind) {
  CreateSmallTable();
  const Ref<IRkDBTable> table = remote->GetTable(0);
  const int32_t temporary_packets = RkGetTemporaryPacketStorage(true)->GetPacketCount();

  // A schema without a name that has one field, also without a name, up to the field's type.
  const std::string one_field = FromHex("00 01000000") + std::string(17, '\0');
  std::string endless;
  // Each round adds a field that is a group, whose schema is the next round. The depth limit has
  // to stop this before the bytes run out.
  for (int depth = 0; depth < 5000; ++depth) endless += one_field + FromHex("08 00 00");
  const std::pair<std::string, const char*> schemas[] = {
      {one_field + FromHex("06 00 00 00"), "Invalid stream size"},
      {one_field + FromHex("07 00 00"), "Stream read error"},
      {one_field + FromHex("09 00 00"), "Invalid value type"},
      {FromHex("00 FFFFFF7F 00"), "Invalid stored length: 2147483647"},
      {endless, "Stored objects are nested too deeply"},
  };
  for (const auto& [schema, failure] : schemas) {
    ForgeReply(schema);
    // A schema that failed to load is not kept, so each NewGroup asks again and meets the next
    // forged reply.
    EXPECT_EQ(Raised([&] { table->NewGroup(); }), failure);
  }

  ForgeReply(FromHex("00 00 00"));
  EXPECT_EQ(Raised([&] { table->GetExistingRows(); }), "Loading BA: stream error");
  // The three bytes still in force are too few for a Guid.
  EXPECT_THROW(remote->GetGUID(), AssertionError);

  forged_reply.clear();
  // This fetches the real schema, which the table then keeps. The next forged reply is therefore
  // read as a row and not as a schema.
  EXPECT_NO_THROW(table->NewGroup());
  ForgeReply(FromHex("07 FF FF FF FF"));
  EXPECT_EQ(Raised([&] { table->GetDocument(1); }), "Stream read error");
  // The same forged bytes are now read as a bit array.
  EXPECT_EQ(Raised([&] { table->GetExistingRows(); }), "Error loading BA");
  EXPECT_EQ(RkGetTemporaryPacketStorage(true)->GetPacketCount(), temporary_packets);
}

}  // namespace
}  // namespace rkdb
