// The two ends of a connection. The parts of an input are messages, each the `u16` id of a command
// and then its values: requests that the server carries out in turn, or the replies that the client
// gets to those commands.
#include <map>

#include "remote/client_stubs.h"
#include "remote/server_stubs.h"
#include "remote/wire_transport.h"
#include "sample_database.h"
#include "target.h"

namespace rkdb {
namespace {

using Messages = std::map<uint16_t, std::string>;  // the values, by command

// All that follows this in a message is one string, whose length a mutation need not keep right.
constexpr std::string_view kLastString = "$$";

// Copies `values` up to the first marker, then writes `s`, the length of the rest and the rest:
// `ab$$xyz` becomes `ab`, `s`, a length of 3, `xyz`. Later markers stay part of the string;
// without one the values pass unchanged.
std::string WithLength(std::string_view values) {
  const size_t at = values.find(kLastString);
  std::string wire(values.substr(0, at));
  if (at != std::string_view::npos) {
    AppendCompactString(wire += 's', values.substr(at + kLastString.size()));
  }
  return wire;
}

// The inverse of `WithLength`: seeks a place where `s` and a length of one or two bytes can give
// way to the marker. A guess counts only when `WithLength` rebuilds the same bytes, so an `s` that
// is ordinary data does no harm.
std::string SeedOf(uint16_t command, const std::string& values) {
  std::string seed;
  AppendLE<uint16_t>(seed, command);
  for (size_t at = 0; at < values.size(); ++at) {
    for (const size_t header_size : {2, 3}) {
      const std::string open = values.substr(0, at) + std::string(kLastString) +
                               values.substr(std::min(at + header_size, values.size()));
      if (values[at] == 's' && WithLength(open) == values) return seed + open;
    }
  }
  return seed + values;
}

template <class Use>
void ForEachMessage(std::string_view input, Use use) {
  for (const std::string_view part : SplitParts(input)) {
    if (part.size() < sizeof(uint16_t)) continue;
    use(LoadLE<uint16_t>(AsBytes(part)), WithLength(part.substr(sizeof(uint16_t))));
  }
}

// A request starts with two 32-bit numbers, the object's id and the command. The command is
// little-endian, so its low 16 bits come first, at offset 4.
uint16_t CommandOf(const std::string& request) {
  return LoadLE<uint16_t>(AsBytes(request), sizeof(int32_t));
}

// The steps have their own `Try`, so that a failure in one still lets the later ones send their
// requests.
void WorkAsClient(const Ref<IRMIObjectHandle>& handle) {
  const auto db = MakeRef<remote_IRkDBDatabase_stub>(handle);
  Try([&] { db->SetUserValue(db->GetUserValue() / 2); });
  Try([&] { db->GetGUID(); });
  Try([&] {
    const Ref<IRkBitArray> bits = db->AllocBitArray();
    // Xor with its own source empties the clone and the or fills it again, before the range is
    // removed.
    bits->Clone()->Combine(bits, boXor)->Combine(bits, boOr)->SetRange(5, 70000, false);
    for (const int32_t bit : SomeMembers(*bits)) bits->SetBit(bit, false);
  });
  Try([&] {
    const Ref<IRkDBIndexCollection> indexes = db->GetIndexes();
    const Ref<IRkDBTable> table = db->GetTableByName("Item");
    if (!indexes || !table || indexes->GetCount() == 0) return;
    const Ref<IRkDBHashIndex> keys = indexes->GetHashIndex("Keys");
    if (!keys) return;
    keys->GetMetaInfo("Meta.Index.Name");
    Try([&] { SomeMembers(*keys->Find(table->GetOrCreateDocument(3)->GetData()->GetItem(0))); });
    keys->GetIndexType();
  });
  ReadTables(*db);
  ChangeTables(*db);
  Try([&] { db->Flush(); });
}

// The first request and the first reply for each command, as the client works on the sample.
struct Conversation {
  Conversation() {
    const auto connection = MakeRef<WireConnection>();
    connection->carry = [&, &server = *connection](const std::string& request) {
      const std::string reply = server.Serve(request);
      // `emplace` keeps the first entry for a command. The two numbers before the values are cut
      // off, as is the status byte below, which `RunClient` puts back.
      requests.emplace(CommandOf(request), request.substr(2 * sizeof(int32_t)));
      if (reply[0] == WireConnection::kSuccess)
        replies.emplace(CommandOf(request), reply.substr(1));
      return reply;
    };
    WorkAsClient(
        connection->Open(connection->Publish(MakeRef<srvobject_IRkDBDatabase_stub>(OpenSample()))));
  }

  Messages requests;
  Messages replies;
};

const Conversation& SoundConversation() {
  static const Conversation conversation;
  return conversation;
}

Inputs SeedsOf(const Messages& messages) {
  Inputs seeds;
  for (const auto& [command, values] : messages) seeds.push_back(SeedOf(command, values));
  seeds.push_back(JoinParts(seeds));
  return seeds;
}

void RunServer(std::string_view input) {
  const Ref<IRkDBDatabase> db = OpenSample();
  const auto connection = MakeRef<WireConnection>();
  connection->Publish(MakeRef<srvobject_IRkDBDatabase_stub>(db));
  connection->Publish(MakeRef<srvobject_IRkDBIndexCollection_stub>(db->GetIndexes()));
  connection->Publish(MakeRef<srvobject_IRkDBTable>(db->GetTable(0)));
  connection->Publish(MakeRef<srvobject_IRkDBTable>(db->GetTable(1)));
  const int32_t last_stub = connection->Publish(
      MakeRef<srvobject_IRkDBHashIndex>(db->GetIndexes()->GetHashIndex("Keys")));
  ForEachMessage(input, [&](uint16_t command, const std::string& values) {
    // A message names no object, so it is tried on each published one, whether or not that object
    // knows the command. This relies on ids that count up from 1.
    for (int32_t stub = 1; stub <= last_stub; ++stub) {
      std::string request;
      AppendLE<int32_t>(request, stub);
      AppendLE<int32_t>(request, command);
      connection->Serve(request + values);
    }
  });
  RequireSound(*db);
}

void RunClient(std::string_view input) {
  // A copy, because the input's replies replace sound ones, the last for a command winning, and
  // the shared conversation must stay as recorded.
  Messages replies = SoundConversation().replies;
  ForEachMessage(input, [&](uint16_t command, std::string values) { replies[command] = values; });
  const auto connection = MakeRef<WireConnection>();
  connection->carry = [&](const std::string& request) {
    // A command without an entry gets success and no values. The object's id is ignored, so 1 will
    // do below though nothing is published.
    return WireConnection::kSuccess + replies[CommandOf(request)];
  };
  WorkAsClient(connection->Open(1));
}

}  // namespace

// The lambda puts off the conversation until seeds are asked for, rather than holding it while
// globals are set up.
const FuzzTarget kRemoteServerTarget{
    "remote_server", [] { return SeedsOf(SoundConversation().requests); }, RunServer};

const FuzzTarget kRemoteClientTarget{
    "remote_client", [] { return SeedsOf(SoundConversation().replies); }, RunClient};

}  // namespace rkdb
