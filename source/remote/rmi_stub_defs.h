// What all stubs build on.
#pragma once

#include <rkdb/guid.h>
#include <rkdb/object.h>
#include <rkdb/variant.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/transport.h"

namespace rkdb {

// The base of every server stub.
class TRMIObject : public RkObject, public virtual IRMIInterface {};

// The base of every client stub.
class remote_object_stub : public RkObject {
 public:
  // Raises for null.
  explicit remote_object_stub(Ref<IRMIObjectHandle> handle);

 protected:
  IRMIObjectHandle& Handle() const { return *handle_; }

 private:
  Ref<IRMIObjectHandle> handle_;
};

// The marshallers of the basic types. A client appends parameters and extracts a result; a server
// extracts the parameters and appends the result.
class remote_provider_functions : public CountedObject {
 public:
  void AppendParam(IRMICommand& icmd, bool value) { icmd.AddInteger(value ? 1 : 0); }
  void AppendParam(IRMICommand& icmd, int32_t value) { icmd.AddInteger(value); }
  void AppendParam(IRMICommand& icmd, std::string_view value) { icmd.AddString(value); }

  void ExtractParam(IRMICommand& icmd, bool& value) { value = icmd.GetInteger() != 0; }
  void ExtractParam(IRMICommand& icmd, int32_t& value) { value = icmd.GetInteger(); }
  void ExtractParam(IRMICommand& icmd, std::string& value) { value = icmd.GetString(); }

  void AppendResult(IRMICommand& icmd, bool value) { AppendParam(icmd, value); }
  void AppendResult(IRMICommand& icmd, int32_t value) { AppendParam(icmd, value); }
  void AppendResult(IRMICommand& icmd, const std::string& value) { AppendParam(icmd, value); }
  void AppendResult(IRMICommand& icmd, Guid value);
  void AppendResult(IRMICommand& icmd, const Variant& value) { icmd.AddVariant(value); }

  void ExtractResult(IRMICommand& icmd, bool& value) { ExtractParam(icmd, value); }
  void ExtractResult(IRMICommand& icmd, int32_t& value) { ExtractParam(icmd, value); }
  void ExtractResult(IRMICommand& icmd, std::string& value) { ExtractParam(icmd, value); }
  void ExtractResult(IRMICommand& icmd, Guid& value);
  void ExtractResult(IRMICommand& icmd, Variant& value) { value = icmd.GetVariant(); }
};

}  // namespace rkdb
