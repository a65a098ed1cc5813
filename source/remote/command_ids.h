// The commands that a peer speaks: 256 times the number of the interface, plus the position of the
// method among its functions and then its procedures.
#pragma once

#include <cstdint>

namespace rkdb {

enum CommandId : int32_t {
  // IRkDBDatabase
  kCmdGetUserValue = 0x101,
  kCmdGetTableByName,
  kCmdGetTableCount,
  kCmdGetTable,
  kCmdGetProperty,
  kCmdExecuteQuery,
  kCmdAllocDataFile,
  kCmdAllocBitArray,
  kCmdGetGUID,
  kCmdGetIndexes,
  kCmdSetUserValue,
  kCmdSetProperty,
  kCmdFlush,

  // IRkDBIndexCollection
  kCmdGetCount = 0x201,
  kCmdGetIndex,
  kCmdGetBitIndex,
  kCmdGetManualBitIndex,
  kCmdGetUsualIndex,
  kCmdGetHashIndex,
  kCmdGetStringIndex,

  // IRkDBTable
  kCmdGetStructInfo = 0x301,
  kCmdGetExistingRows,
  kCmdGetDocument,
  kCmdGetScalarValue,
  kCmdNewGroup,
  kCmdInsert,
  kCmdGetOrCreateDocument,
  kCmdDelete,
  kCmdUpdate,
  kCmdAddListener,

  // IRkDBHashIndex
  kCmdGetIndexType = 0x801,
  kCmdGetMetaInfo,
  kCmdFind,
};

}  // namespace rkdb
