// The serving side: each stub carries out the commands of one interface on a real object. Those
// whose names end in "_stub" leave every type to the provider, which refuses rows; their
// subclasses unpack them. Nothing that a command carries is trusted.
#pragma once

#include <rkdb/database.h>

#include <utility>

#include "frame/errors.h"
#include "remote/rmi_stub_defs.h"

namespace rkdb {

template <class Interface>
class ServerStub : public TRMIObject, public IRMIServerObject {
 public:
  explicit ServerStub(Ref<Interface> obj) : obj_(std::move(obj)) {
    RaiseIf(!obj_, "A server stub needs an object");
  }

 protected:
  Interface& Obj() const { return *obj_; }

 private:
  Ref<Interface> obj_;
};

class srvobject_IRkDBDatabase_stub : public ServerStub<IRkDBDatabase> {
 public:
  using ServerStub::ServerStub;
  void ProcessCommand(IRMICommand& cmd, IRMICommand& reply) override;
};

class srvobject_IRkDBIndexCollection_stub : public ServerStub<IRkDBIndexCollection> {
 public:
  using ServerStub::ServerStub;
  void ProcessCommand(IRMICommand& cmd, IRMICommand& reply) override;
};

class srvobject_IRkDBTable_stub : public ServerStub<IRkDBTable> {
 public:
  using ServerStub::ServerStub;
  void ProcessCommand(IRMICommand& cmd, IRMICommand& reply) override;

 protected:
  virtual void GetDocument(IRMICommand& cmd, IRMICommand& reply);
  virtual void Insert(IRMICommand& cmd, IRMICommand& reply);
  virtual void Update(IRMICommand& cmd, IRMICommand& reply);
};

class srvobject_IRkDBHashIndex_stub : public ServerStub<IRkDBHashIndex> {
 public:
  using ServerStub::ServerStub;
  void ProcessCommand(IRMICommand& cmd, IRMICommand& reply) override;

 protected:
  virtual void Find(IRMICommand& cmd, IRMICommand& reply);
};

// Sends rows uncompressed, and the empty string for a missing one. It can read only those of the
// library's own tables.
class srvobject_IRkDBTable final : public srvobject_IRkDBTable_stub {
 public:
  using srvobject_IRkDBTable_stub::srvobject_IRkDBTable_stub;

 private:
  void GetDocument(IRMICommand& cmd, IRMICommand& reply) override;
  void Insert(IRMICommand& cmd, IRMICommand& reply) override;
  void Update(IRMICommand& cmd, IRMICommand& reply) override;
};

// It can search only the library's own hash indexes.
class srvobject_IRkDBHashIndex final : public srvobject_IRkDBHashIndex_stub {
 public:
  using srvobject_IRkDBHashIndex_stub::srvobject_IRkDBHashIndex_stub;

 private:
  void Find(IRMICommand& cmd, IRMICommand& reply) override;
};

}  // namespace rkdb
