// The database interfaces on the calling side: each call becomes one command. The stubs whose names
// end in "_stub" leave every type to the provider, which refuses rows; their subclasses pack them.
#pragma once

#include <rkdb/database.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "database/data/schema.h"
#include "frame/errors.h"
#include "remote/command_ids.h"
#include "remote/marshallers.h"

namespace rkdb {

// Joins the transport handle to one interface, so that a stub's method needs only a command
// number, its arguments and a result type.
template <class Interface>
class ClientStub : public remote_object_stub, public Interface {
 public:
  using remote_object_stub::remote_object_stub;

 protected:
  // The arguments are appended from left to right, and that order is what the other side must
  // read. Overloads choose the marshaller by static type. `GetScalarValue(7, 2)` thus becomes
  // command 0x304 followed by 7 and then 2.
  template <class Result = void, class... Params>
  Result Call(CommandId id, const Params&... params) {
    const Ref<IRMICommand> request = Handle().NewCommand(id);
    RaiseIf(!request, "The transport gave no command");
    (RMIProvider().AppendParam(*request, params), ...);
    // An argument that its marshaller refuses raises before this, so nothing has been sent. A
    // refused result raises afterwards, when the command has already been executed.
    const Ref<IRMICommand> reply = Handle().Execute(request);
    // Without a result the reply is not looked at, so even a null one passes.
    if constexpr (!std::is_void_v<Result>) {
      RaiseIf(!reply, "The transport gave no reply");
      // `ExtractResult` fills an existing object, so a result type must be default constructible.
      Result result{};
      RMIProvider().ExtractResult(*reply, result);
      return result;
    }
  }
};

// Each method here is a single command and nothing is cached, so `GetTableCount` followed by
// `GetTable` in a loop costs one exchange per step.
class remote_IRkDBDatabase_stub : public ClientStub<IRkDBDatabase> {
 public:
  using ClientStub::ClientStub;

  int32_t GetUserValue() override { return Call<int32_t>(kCmdGetUserValue); }
  Ref<IRkDBTable> GetTableByName(std::string_view name) override {
    return Call<Ref<IRkDBTable>>(kCmdGetTableByName, name);
  }
  int32_t GetTableCount() override { return Call<int32_t>(kCmdGetTableCount); }
  // The index goes out unchecked; its range is a matter for the other side.
  Ref<IRkDBTable> GetTable(int32_t index) override {
    return Call<Ref<IRkDBTable>>(kCmdGetTable, index);
  }
  std::string GetProperty(std::string_view name) override {
    return Call<std::string>(kCmdGetProperty, name);
  }
  // `reserved` travels after the query and has no effect on this side.
  std::string ExecuteQuery(std::string_view query, bool reserved) override {
    return Call<std::string>(kCmdExecuteQuery, query, reserved);
  }
  Ref<IRkDataFile> AllocDataFile() override { return Call<Ref<IRkDataFile>>(kCmdAllocDataFile); }
  Ref<IRkBitArray> AllocBitArray() override { return Call<Ref<IRkBitArray>>(kCmdAllocBitArray); }
  Guid GetGUID() override { return Call<Guid>(kCmdGetGUID); }
  Ref<IRkDBIndexCollection> GetIndexes() override {
    return Call<Ref<IRkDBIndexCollection>>(kCmdGetIndexes);
  }
  // The setters come last in the command numbers, because an interface's functions are counted
  // before its procedures.
  void SetUserValue(int32_t value) override { Call(kCmdSetUserValue, value); }
  void SetProperty(std::string_view name, std::string_view value) override {
    Call(kCmdSetProperty, name, value);
  }
  void Flush() override { Call(kCmdFlush); }
};

// The index getters differ in their result type, and each type has its own marshaller: a provider
// must replace each one that is to work.
class remote_IRkDBIndexCollection_stub : public ClientStub<IRkDBIndexCollection> {
 public:
  using ClientStub::ClientStub;

  int32_t GetCount() override { return Call<int32_t>(kCmdGetCount); }
  Ref<IRkDBIndex> GetIndex(int32_t index) override {
    return Call<Ref<IRkDBIndex>>(kCmdGetIndex, index);
  }
  // No command exists for this method, so nothing is sent and the answer is null whatever the
  // name.
  Ref<IRkDBIndex> GetIndexByName(std::string_view /*name*/) override { return nullptr; }
  Ref<IRkDBBitIndex> GetBitIndex(std::string_view name) override {
    return Call<Ref<IRkDBBitIndex>>(kCmdGetBitIndex, name);
  }
  Ref<IRkDBManualBitIndex> GetManualBitIndex(std::string_view name) override {
    return Call<Ref<IRkDBManualBitIndex>>(kCmdGetManualBitIndex, name);
  }
  Ref<IRkDBUsualIndex> GetUsualIndex(std::string_view name) override {
    return Call<Ref<IRkDBUsualIndex>>(kCmdGetUsualIndex, name);
  }
  Ref<IRkDBHashIndex> GetHashIndex(std::string_view name) override {
    return Call<Ref<IRkDBHashIndex>>(kCmdGetHashIndex, name);
  }
  Ref<IRkDBStringIndex> GetStringIndex(std::string_view name) override {
    return Call<Ref<IRkDBStringIndex>>(kCmdGetStringIndex, name);
  }
};

// Passes rows and documents as interface references. `remote_IRkDBTable` overrides the methods
// that do so and inherits the rest as they stand.
class remote_IRkDBTable_stub : public ClientStub<IRkDBTable> {
 public:
  using ClientStub::ClientStub;

  // Asks the other side each time; `remote_IRkDBTable::Schema` calls this one to fill its cache.
  Ref<IRkDBStructInfo> GetStructInfo() override {
    return Call<Ref<IRkDBStructInfo>>(kCmdGetStructInfo);
  }
  Ref<IRkBitArray> GetExistingRows() override {
    return Call<Ref<IRkBitArray>>(kCmdGetExistingRows);
  }
  // Shares its command number with the override in `remote_IRkDBTable`, which reads the reply as
  // packed bytes instead. The two forms cannot be mixed on one connection.
  Ref<IRkDBDocument> GetDocument(int32_t row_id) override {
    return Call<Ref<IRkDBDocument>>(kCmdGetDocument, row_id);
  }
  Variant GetScalarValue(int32_t row_id, int32_t field_index) override {
    return Call<Variant>(kCmdGetScalarValue, row_id, field_index);
  }
  Ref<IRkDBGroup> NewGroup() override { return Call<Ref<IRkDBGroup>>(kCmdNewGroup); }
  // With the default marshallers this raises while the group is being appended, before the command
  // is executed.
  int32_t Insert(const Ref<IRkDBGroup>& group) override { return Call<int32_t>(kCmdInsert, group); }
  Ref<IRkDBDocument> GetOrCreateDocument(int32_t row_id) override {
    return Call<Ref<IRkDBDocument>>(kCmdGetOrCreateDocument, row_id);
  }
  bool Delete(int32_t row_id) override { return Call<bool>(kCmdDelete, row_id); }
  void Update(const Ref<IRkDBDocument>& document) override { Call(kCmdUpdate, document); }
  // The listener needs a parameter marshaller of its own, which refuses by default; the packing
  // subclass does not change that.
  void AddListener(std::string_view field_name, const Ref<IRkDBDataListener>& listener) override {
    Call(kCmdAddListener, field_name, listener);
  }
};

class remote_IRkDBHashIndex_stub : public ClientStub<IRkDBHashIndex> {
 public:
  using ClientStub::ClientStub;

  // Enumerations have no general marshaller: this type is listed by itself among the refused
  // results.
  RkDBIndexType GetIndexType() override { return Call<RkDBIndexType>(kCmdGetIndexType); }
  std::string GetMetaInfo(std::string_view name) override {
    return Call<std::string>(kCmdGetMetaInfo, name);
  }
  // The value is an interface reference here; the subclass sends a key under the same command.
  Ref<IRkBitArray> Find(const Ref<IRkDBDataObject>& value) override {
    return Call<Ref<IRkBitArray>>(kCmdFind, value);
  }
};

// Behaves as the table itself does. Rows travel uncompressed, and the schema is fetched once.
class remote_IRkDBTable final : public remote_IRkDBTable_stub {
 public:
  using remote_IRkDBTable_stub::remote_IRkDBTable_stub;

  // Served from the cache, so after the first use it costs no exchange.
  Ref<IRkDBStructInfo> GetStructInfo() override { return Schema(); }
  Ref<IRkDBDocument> GetDocument(int32_t row_id) override;
  Ref<IRkDBGroup> NewGroup() override;
  int32_t Insert(const Ref<IRkDBGroup>& group) override;
  Ref<IRkDBDocument> GetOrCreateDocument(int32_t row_id) override;
  void Update(const Ref<IRkDBDocument>& document) override;

 private:
  // Fetches on first need. Go through this rather than `struct_info_`, which may still be null.
  const Ref<RkPersistStructInfo>& Schema();

  // Null until the first `Schema` call, then kept for the life of the stub; a later change of
  // layout on the other side is not noticed.
  Ref<RkPersistStructInfo> struct_info_;
};

// Only the search differs from the base, since a data object has to become a key before it can
// travel.
class remote_IRkDBHashIndex final : public remote_IRkDBHashIndex_stub {
 public:
  using remote_IRkDBHashIndex_stub::remote_IRkDBHashIndex_stub;

  Ref<IRkBitArray> Find(const Ref<IRkDBDataObject>& value) override;
};

}  // namespace rkdb
