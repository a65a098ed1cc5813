#include "remote/server_stubs.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "database/data/host_data.h"
#include "database/index/hash_index.h"
#include "database/table/abstract_table.h"
#include "platform/cast.h"
#include "remote/command_ids.h"
#include "remote/marshallers.h"

namespace rkdb {
namespace {

// What holds a parameter while the real method runs.
template <class Param>
using Held = std::conditional_t<std::is_same_v<Param, std::string_view>, std::string,
                                std::remove_cvref_t<Param>>;

// One command on its way through a real object.
template <class Interface>
struct ServerCall {
  // Extracts the parameters of `method` in their order, calls it and appends its result.
  template <class Result, class Base, class... Params>
  void operator()(Result (Base::*method)(Params...)) const {
    std::tuple<Held<Params>...> held;
    const auto call = [&](auto&... params) {
      (RMIProvider().ExtractParam(cmd, params), ...);
      return (obj.*method)(params...);
    };
    if constexpr (std::is_void_v<Result>) {
      std::apply(call, held);
    } else {
      RMIProvider().AppendResult(reply, std::apply(call, held));
    }
  }

  Interface& obj;
  IRMICommand& cmd;
  IRMICommand& reply;
};

[[noreturn]] void RaiseInvalidCommand(int32_t id) { RaiseFmt("Invalid command ID: %d", id); }

}  // namespace

void srvobject_IRkDBDatabase_stub::ProcessCommand(IRMICommand& cmd, IRMICommand& reply) {
  const ServerCall<IRkDBDatabase> serve{Obj(), cmd, reply};
  switch (const int32_t id = cmd.GetCommandId()) {
    case kCmdGetUserValue:
      return serve(&IRkDBDatabase::GetUserValue);
    case kCmdGetTableByName:
      return serve(&IRkDBDatabase::GetTableByName);
    case kCmdGetTableCount:
      return serve(&IRkDBDatabase::GetTableCount);
    case kCmdGetTable:
      return serve(&IRkDBDatabase::GetTable);
    case kCmdGetProperty:
      return serve(&IRkDBDatabase::GetProperty);
    case kCmdExecuteQuery:
      return serve(&IRkDBDatabase::ExecuteQuery);
    case kCmdAllocDataFile:
      return serve(&IRkDBDatabase::AllocDataFile);
    case kCmdAllocBitArray:
      return serve(&IRkDBDatabase::AllocBitArray);
    case kCmdGetGUID:
      return serve(&IRkDBDatabase::GetGUID);
    case kCmdGetIndexes:
      return serve(&IRkDBDatabase::GetIndexes);
    case kCmdSetUserValue:
      return serve(&IRkDBDatabase::SetUserValue);
    case kCmdSetProperty:
      return serve(&IRkDBDatabase::SetProperty);
    case kCmdFlush:
      return serve(&IRkDBDatabase::Flush);
    default:
      RaiseInvalidCommand(id);
  }
}

void srvobject_IRkDBIndexCollection_stub::ProcessCommand(IRMICommand& cmd, IRMICommand& reply) {
  const ServerCall<IRkDBIndexCollection> serve{Obj(), cmd, reply};
  switch (const int32_t id = cmd.GetCommandId()) {
    case kCmdGetCount:
      return serve(&IRkDBIndexCollection::GetCount);
    case kCmdGetIndex:
      return serve(&IRkDBIndexCollection::GetIndex);
    case kCmdGetBitIndex:
      return serve(&IRkDBIndexCollection::GetBitIndex);
    case kCmdGetManualBitIndex:
      return serve(&IRkDBIndexCollection::GetManualBitIndex);
    case kCmdGetUsualIndex:
      return serve(&IRkDBIndexCollection::GetUsualIndex);
    case kCmdGetHashIndex:
      return serve(&IRkDBIndexCollection::GetHashIndex);
    case kCmdGetStringIndex:
      return serve(&IRkDBIndexCollection::GetStringIndex);
    default:
      RaiseInvalidCommand(id);
  }
}

void srvobject_IRkDBTable_stub::ProcessCommand(IRMICommand& cmd, IRMICommand& reply) {
  const ServerCall<IRkDBTable> serve{Obj(), cmd, reply};
  switch (const int32_t id = cmd.GetCommandId()) {
    case kCmdGetStructInfo:
      return serve(&IRkDBTable::GetStructInfo);
    case kCmdGetExistingRows:
      return serve(&IRkDBTable::GetExistingRows);
    case kCmdGetDocument:
      return GetDocument(cmd, reply);
    case kCmdGetScalarValue:
      return serve(&IRkDBTable::GetScalarValue);
    case kCmdNewGroup:
      return serve(&IRkDBTable::NewGroup);
    case kCmdInsert:
      return Insert(cmd, reply);
    case kCmdGetOrCreateDocument:
      return serve(&IRkDBTable::GetOrCreateDocument);
    case kCmdDelete:
      return serve(&IRkDBTable::Delete);
    case kCmdUpdate:
      return Update(cmd, reply);
    case kCmdAddListener:
      return serve(&IRkDBTable::AddListener);
    default:
      RaiseInvalidCommand(id);
  }
}

void srvobject_IRkDBTable_stub::GetDocument(IRMICommand& cmd, IRMICommand& reply) {
  ServerCall<IRkDBTable>{Obj(), cmd, reply}(&IRkDBTable::GetDocument);
}

void srvobject_IRkDBTable_stub::Insert(IRMICommand& cmd, IRMICommand& reply) {
  ServerCall<IRkDBTable>{Obj(), cmd, reply}(&IRkDBTable::Insert);
}

void srvobject_IRkDBTable_stub::Update(IRMICommand& cmd, IRMICommand& reply) {
  ServerCall<IRkDBTable>{Obj(), cmd, reply}(&IRkDBTable::Update);
}

void srvobject_IRkDBHashIndex_stub::ProcessCommand(IRMICommand& cmd, IRMICommand& reply) {
  const ServerCall<IRkDBHashIndex> serve{Obj(), cmd, reply};
  switch (const int32_t id = cmd.GetCommandId()) {
    case kCmdGetIndexType:
      return serve(&IRkDBHashIndex::GetIndexType);
    case kCmdGetMetaInfo:
      return serve(&IRkDBHashIndex::GetMetaInfo);
    case kCmdFind:
      return Find(cmd, reply);
    default:
      RaiseInvalidCommand(id);
  }
}

void srvobject_IRkDBHashIndex_stub::Find(IRMICommand& cmd, IRMICommand& reply) {
  ServerCall<IRkDBHashIndex>{Obj(), cmd, reply}(&IRkDBHashIndex::Find);
}

void srvobject_IRkDBTable::GetDocument(IRMICommand& cmd, IRMICommand& reply) {
  const int32_t row_id = cmd.GetInteger();
  RkDBBinaryRec rec;
  const bool stored = InstanceAs<RkAbstractPersistTable>(Obj()).ReadPackedRecord(row_id, rec);
  // The client would take a damaged row of no bytes for a missing one.
  if (stored && rec.Data.empty()) RaiseStreamReadError();
  reply.AddString(rec.Data);
}

void srvobject_IRkDBTable::Insert(IRMICommand& cmd, IRMICommand& reply) {
  const RkDBBinaryRec rec{cmd.GetString()};
  const Ref<IRkDBGroup> group = MakeRef<RkDBGroupImpl>(Obj().GetStructInfo());
  RkAbstractPersistTable::BinaryRecUnpack(rec, group);
  reply.AddInteger(Obj().Insert(group));
}

void srvobject_IRkDBTable::Update(IRMICommand& cmd, IRMICommand& /*reply*/) {
  const Ref<IRkDBDocument> document = Obj().GetOrCreateDocument(cmd.GetInteger());
  RkAbstractPersistTable::BinaryRecUnpack({cmd.GetString()}, Present(document).GetData());
  Obj().Update(document);
}

void srvobject_IRkDBHashIndex::Find(IRMICommand& cmd, IRMICommand& reply) {
  const std::string key = cmd.GetString();
  const Ref<IRkBitArray> rows = InstanceAs<RkHashIndex>(Obj()).FindByKey(key);
  RMIProvider().AppendResult(reply, rows);
}

}  // namespace rkdb
