#include "remote/provider.h"

#include <utility>

#include "database/data/schema.h"
#include "frame/errors.h"
#include "platform/cast.h"
#include "remote/client_stubs.h"
#include "remote/server_stubs.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/stream_action.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

template <class Stub, class Interface>
void AppendObject(IRMICommand& icmd, const Ref<Interface>& value) {
  icmd.AddObject(value ? MakeRef<Stub>(value) : nullptr);
}

template <class Stub>
Ref<Stub> ExtractObject(IRMICommand& icmd) {
  Ref<IRMIObjectHandle> handle = icmd.GetObject();
  return handle ? MakeRef<Stub>(std::move(handle)) : nullptr;
}

IRkBitArrayStream& StreamOf(const Ref<IRkBitArray>& bits) {
  void* stream = bits ? bits->QueryInterface(IRkBitArrayStream::kIID) : nullptr;
  if (!stream) throw InvalidCastError();
  return *static_cast<IRkBitArrayStream*>(stream);
}

}  // namespace

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd, const Ref<IRkDBDatabase>& value) {
  AppendObject<srvobject_IRkDBDatabase_stub>(icmd, value);
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkDBDatabase>& value) {
  value = ExtractObject<remote_IRkDBDatabase_stub>(icmd);
}

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd, const Ref<IRkDBHashIndex>& value) {
  AppendObject<srvobject_IRkDBHashIndex>(icmd, value);
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkDBHashIndex>& value) {
  value = ExtractObject<remote_IRkDBHashIndex>(icmd);
}

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd,
                                            const Ref<IRkDBIndexCollection>& value) {
  AppendObject<srvobject_IRkDBIndexCollection_stub>(icmd, value);
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkDBIndexCollection>& value) {
  value = ExtractObject<remote_IRkDBIndexCollection_stub>(icmd);
}

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd, const Ref<IRkDBTable>& value) {
  AppendObject<srvobject_IRkDBTable>(icmd, value);
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkDBTable>& value) {
  value = ExtractObject<remote_IRkDBTable>(icmd);
}

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd, const Ref<IRkBitArray>& value) {
  icmd.AddString(StreamOf(value).SaveToString());
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkBitArray>& value) {
  const std::string data = icmd.GetString();
  value = RkAllocTemporaryBitArray();
  StreamOf(value).LoadFromString(data);
}

void RkDBRMIProviderFunctions::AppendResult(IRMICommand& icmd, const Ref<IRkDBStructInfo>& value) {
  RkPersistAction_to_stream action;
  InstanceAs<RkPersistObjectByAction>(value).OnPersistAction(action);
  icmd.AddString(action.Writer().GetDataString());
}

void RkDBRMIProviderFunctions::ExtractResult(IRMICommand& icmd, Ref<IRkDBStructInfo>& value) {
  const std::string data = icmd.GetString();
  const auto schema = MakeRef<RkPersistStructInfo>(RkGetTemporaryPacketStorage(true), 0);
  RkPersistAction_to_stream action(*schema, data);
  schema->OnPersistAction(action);
  value = schema;  // not sooner: a schema that was read in part is unfit for use
  RaiseIf(!action.Reader().Eof(), "Invalid stream size");
}

}  // namespace rkdb
