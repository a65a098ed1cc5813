#include "remote/rmi_stub_defs.h"

#include <utility>

#include "frame/errors.h"
#include "platform/bytes.h"

namespace rkdb {

remote_object_stub::remote_object_stub(Ref<IRMIObjectHandle> handle) : handle_(std::move(handle)) {
  RaiseIf(!handle_, "A client stub needs a handle");
}

void remote_provider_functions::AppendResult(IRMICommand& icmd, Guid value) {
  icmd.AddString(AsChars(BytesOf(value)));
}

void remote_provider_functions::ExtractResult(IRMICommand& icmd, Guid& value) {
  const std::string bytes = icmd.GetString();
  Assert(bytes.size() == sizeof value);
  CopyBytes(AsBytes(bytes), BytesOf(value));
}

}  // namespace rkdb
