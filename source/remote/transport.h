// What a transport implements, and what it calls. The library contains no transport.
#pragma once

#include <rkdb/object.h>
#include <rkdb/variant.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

class IRMIObjectHandle;

// Whatever may travel as an object reference.
class IRMIInterface : public virtual IInterface {};

// A request or a reply: a command id and a queue of typed values. Reading a value that is missing,
// or of another type, must raise.
class IRMICommand : public virtual IRMIInterface {
 public:
  virtual int32_t GetCommandId() = 0;

  // A string is any bytes, zeros included, and must arrive unchanged.
  virtual void AddInteger(int32_t value) = 0;
  virtual void AddString(std::string_view value) = 0;
  virtual void AddVariant(const Variant& value) = 0;

  virtual int32_t GetInteger() = 0;
  virtual std::string GetString() = 0;
  virtual Variant GetVariant() = 0;

  // `object` is null or an `IRMIServerObject`, which the transport keeps alive from now on. The
  // other side reads a handle of it, or null.
  virtual void AddObject(const Ref<IRMIInterface>& object) = 0;
  virtual Ref<IRMIObjectHandle> GetObject() = 0;
};

// The client's way to one server stub.
class IRMIObjectHandle : public virtual IRMIInterface {
 public:
  // An empty request for that stub.
  virtual Ref<IRMICommand> NewCommand(int32_t command_id) = 0;

  // Waits until the stub has processed `cmd`, and returns the reply.
  virtual Ref<IRMICommand> Execute(const Ref<IRMICommand>& cmd) = 0;
};

// A server stub as the transport sees it.
class IRMIServerObject : public virtual IRMIInterface {
 public:
  // Carries out `cmd` and appends any result to `reply`. A failure is raised, never appended.
  virtual void ProcessCommand(IRMICommand& cmd, IRMICommand& reply) = 0;
};

}  // namespace rkdb
