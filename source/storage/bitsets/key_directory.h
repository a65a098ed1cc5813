#pragma once

#include <cstdint>
#include <vector>

#include "storage/objects/data_file.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

inline constexpr int32_t kBitStorageKeyMask = 0x3FFFFFFF;

struct RkBitStorageEntry {
  int32_t Key;
  int32_t ID;
};

// The ID of the bit array of each key of a bit storage, 0 for none. Keys below `dense_count_` are
// words of a file. The others are a sorted list, whose front moves to that file once it is dense.
class KeyDirectory {
 public:
  int32_t Find(int32_t key);
  void Put(int32_t key, int32_t id);

  // Counts the key as in use, whether or not it has an array yet.
  void Enter(int32_t key);

  // Erases the array of every key. The keys are forgotten first, so that none is erased twice.
  void EraseArrays();

  // Brings the file of the sorted list up to date; due before a changed directory is stored.
  void WriteSparse();

  // The three stored members. A copy takes the arrays along.
  void Persist(RkPersistAction& action);

 private:
  std::vector<RkBitStorageEntry>::iterator LowerBound(int32_t key);
  void MoveToDense();
  void MoveFrontToDense(int32_t count);
  void ReadSparse();
  void CopyArrays(const Ref<IRkPacketStorage>& target, int32_t dense_id, int32_t sparse_id);

  Ref<RkPersistDataFile> dense_;
  Ref<RkPersistDataFile> sparse_;
  int32_t dense_count_ = 0;
  std::vector<RkBitStorageEntry> sparse_list_;
};

}  // namespace rkdb
