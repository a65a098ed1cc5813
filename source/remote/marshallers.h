// The marshallers of interfaces and enumerations. Each refuses until a provider replaces it.
#pragma once

#include <rkdb/database.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "remote/rmi_stub_defs.h"

namespace rkdb {

// Raises "RMI not implemented" with the signature of that marshaller.
[[noreturn]] void RefuseMarshaller(std::string_view marshaller, std::string_view type_name);

// A string literal as a template argument.
template <size_t kSize>
struct TypeName {
  constexpr TypeName(const char (&name)[kSize]) { std::copy_n(name, kSize, text); }
  char text[kSize];
};

template <class T, TypeName kName>
struct RefusedParam {
  virtual void AppendParam(IRMICommand&, const T&) { RefuseMarshaller("AppendParam", kName.text); }
  virtual void ExtractParam(IRMICommand&, T&) { RefuseMarshaller("ExtractParam", kName.text); }
};

template <class T, TypeName kName>
struct RefusedResult {
  virtual void AppendResult(IRMICommand&, const T&) {
    RefuseMarshaller("AppendResult", kName.text);
  }
  virtual void ExtractResult(IRMICommand&, T&) { RefuseMarshaller("ExtractResult", kName.text); }
};

// These two gather the marshallers of several types as overloads of one another.
template <class... Pairs>
struct ParamMarshallers : Pairs... {
  using Pairs::AppendParam..., Pairs::ExtractParam...;
};

template <class... Pairs>
struct ResultMarshallers : Pairs... {
  using Pairs::AppendResult..., Pairs::ExtractResult...;
};

// clang-format off
using RefusedParams = ParamMarshallers<
    RefusedParam<RkDBStringIndexSearchMode, "RkDBStringIndexSearchMode">,
    RefusedParam<Ref<IRkDBDataListener>, "IRkDBDataListener">,
    RefusedParam<Ref<IRkDBDataObject>, "IRkDBDataObject">,
    RefusedParam<Ref<IRkDBDocument>, "IRkDBDocument">,
    RefusedParam<Ref<IRkDBGroup>, "IRkDBGroup">,
    RefusedParam<TPercentCallBack, "TPercentCallBack">>;

using RefusedResults = ResultMarshallers<
    RefusedResult<RkDBIndexType, "RkDBIndexType">,
    RefusedResult<Ref<IRkBitArray>, "IRkBitArray">,
    RefusedResult<Ref<IRkDataFile>, "IRkDataFile">,
    RefusedResult<Ref<IRkDBBitIndex>, "IRkDBBitIndex">,
    RefusedResult<Ref<IRkDBDatabase>, "IRkDBDatabase">,
    RefusedResult<Ref<IRkDBDocument>, "IRkDBDocument">,
    RefusedResult<Ref<IRkDBGroup>, "IRkDBGroup">,
    RefusedResult<Ref<IRkDBHashIndex>, "IRkDBHashIndex">,
    RefusedResult<Ref<IRkDBIndex>, "IRkDBIndex">,
    RefusedResult<Ref<IRkDBIndexCollection>, "IRkDBIndexCollection">,
    RefusedResult<Ref<IRkDBManualBitIndex>, "IRkDBManualBitIndex">,
    RefusedResult<Ref<IRkDBStringIndex>, "IRkDBStringIndex">,
    RefusedResult<Ref<IRkDBStructInfo>, "IRkDBStructInfo">,
    RefusedResult<Ref<IRkDBTable>, "IRkDBTable">,
    RefusedResult<Ref<IRkDBUsualIndex>, "IRkDBUsualIndex">>;
// clang-format on

// A marshaller for every type that a remoted method takes or returns.
class RMIProviderFunctions : public remote_provider_functions,
                             public RefusedParams,
                             public RefusedResults {
 public:
  using RefusedParams::AppendParam, remote_provider_functions::AppendParam;
  using RefusedParams::ExtractParam, remote_provider_functions::ExtractParam;
  using RefusedResults::AppendResult, remote_provider_functions::AppendResult;
  using RefusedResults::ExtractResult, remote_provider_functions::ExtractResult;
};

// The one provider, through which all stubs marshal. It has no state.
RMIProviderFunctions& RMIProvider();

// Only at load and unload.
void SetRMIProvider(Ref<RMIProviderFunctions> provider);

}  // namespace rkdb
