#pragma once

#include "remote/marshallers.h"

namespace rkdb {

// The marshallers that work. A database, index collection, table or hash index crosses as an object
// reference, with a new stub on either side. A bit array or schema crosses as a string, and arrives
// as a copy in the temporary storage; a null one raises.
class RkDBRMIProviderFunctions final : public RMIProviderFunctions {
 public:
  using RMIProviderFunctions::AppendResult, RMIProviderFunctions::ExtractResult;

  void AppendResult(IRMICommand& icmd, const Ref<IRkBitArray>& value) override;
  void AppendResult(IRMICommand& icmd, const Ref<IRkDBDatabase>& value) override;
  void AppendResult(IRMICommand& icmd, const Ref<IRkDBHashIndex>& value) override;
  void AppendResult(IRMICommand& icmd, const Ref<IRkDBIndexCollection>& value) override;
  void AppendResult(IRMICommand& icmd, const Ref<IRkDBStructInfo>& value) override;
  void AppendResult(IRMICommand& icmd, const Ref<IRkDBTable>& value) override;

  void ExtractResult(IRMICommand& icmd, Ref<IRkBitArray>& value) override;
  void ExtractResult(IRMICommand& icmd, Ref<IRkDBDatabase>& value) override;
  void ExtractResult(IRMICommand& icmd, Ref<IRkDBHashIndex>& value) override;
  void ExtractResult(IRMICommand& icmd, Ref<IRkDBIndexCollection>& value) override;
  void ExtractResult(IRMICommand& icmd, Ref<IRkDBStructInfo>& value) override;
  void ExtractResult(IRMICommand& icmd, Ref<IRkDBTable>& value) override;
};

}  // namespace rkdb
