/*
 * Holds the one provider through which the stubs marshal, and words the refusal for types it does
 * not cover. `SetRMIProvider` must run before the first remote call.
 */
#include "remote/marshallers.h"

#include <utility>

#include "frame/errors.h"
#include "platform/immortal.h"

namespace rkdb {
namespace {

constinit Immortal<Ref<RMIProviderFunctions>> rmi_provider;

}  // namespace

void RefuseMarshaller(std::string_view marshaller, std::string_view type_name) {
  RaiseFmt("RMI not implemented: %s",
           Format("%s(icmd: IRMICommand; var value: %s);", marshaller, type_name));
}

RMIProviderFunctions& RMIProvider() {
  // Null before `SetRMIProvider` and again after it is given null.
  Assert(*rmi_provider != nullptr);
  return **rmi_provider;
}

void SetRMIProvider(Ref<RMIProviderFunctions> provider) { *rmi_provider = std::move(provider); }

}  // namespace rkdb
