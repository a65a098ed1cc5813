// The four kinds of index. An index follows the row changes made after it was created; its
// answers are new temporary objects that belong to the caller.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>
#include <rkdb/data_objects.h>
#include <rkdb/object.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

enum RkDBIndexType : uint8_t { idx_itUsual, idx_itBit, idx_itString, idx_itHash };

enum RkDBStringIndexSearchMode : uint8_t {
  idx_smText,   // the text is one whole word, in which only "?" is special
  idx_smWords,  // the text is a list of patterns, separated by blanks, that must all match
};

// What an index of any kind answers.
class IRkDBIndex : public IRkDBInterface {
 public:
  // Which of the four kinds this is.
  virtual RkDBIndexType GetIndexType() = 0;

  // Answers "Meta.Index.Name" and "Meta.Interface.Name"; empty for any other name.
  virtual std::string GetMetaInfo(std::string_view name) = 0;
};

// Finds the rows that hold a given value.
class IRkDBHashIndex : public virtual IRkDBIndex {
 public:
  // The rows whose field equals `value`, a data object of the field's type.
  virtual Ref<IRkBitArray> Find(const Ref<IRkDBDataObject>& value) = 0;
};

// Integer values to rows. Values that agree in their low 30 bits share one set of rows.
class IRkDBBitIndex : public virtual IRkDBIndex {
 public:
  // The rows that hold `value`.
  virtual Ref<IRkBitArray> GetBits(int32_t value) = 0;

  // The rows that hold any of `values`; null when stopped.
  virtual Ref<IRkBitArray> GetUnion(const Ref<IRkBitArray>& values,
                                    const TPercentCallBack& progress) = 0;
};

// A bit index that no table feeds: the host writes its sets.
class IRkDBManualBitIndex : public IRkDBBitIndex {
 public:
  // Makes the set of `value` a copy of `bits`.
  virtual void SetBits(int32_t value, const Ref<IRkBitArray>& bits) = 0;

  // Empties every set.
  virtual void Clear() = 0;
};

// Orders rows by a 32-bit key that the host maintains.
class IRkDBUsualIndex : public virtual IRkDBIndex {
 public:
  // A file whose words are `rows` in key order; null when stopped.
  virtual Ref<IRkDataFile> Sort(const Ref<IRkBitArray>& rows, bool ascending,
                                const TPercentCallBack& progress) = 0;

  // The keys: word r is the key of row r. What the host writes there is saved with the database.
  virtual Ref<IRkDataFile> GetDataFile() = 0;
};

// Finds rows by patterns of the words that they hold.
class IRkDBStringIndex : public virtual IRkDBIndex {
 public:
  // The rows with matching words; null when stopped, and when the text holds nothing to search.
  // In a pattern "*" is any run of characters and "?" any one; a leading "#" asks for the exact
  // case and a leading "~" allows one wrong, missing or extra character.
  virtual Ref<IRkBitArray> Search(std::string_view text, RkDBStringIndexSearchMode mode,
                                  const TPercentCallBack& progress) = 0;
};

// The indexes of one database, numbered from 0 in the order of their creation.
class IRkDBIndexCollection : public IRkDBInterface {
 public:
  // The number of indexes.
  virtual int32_t GetCount() = 0;

  // Raises when `index` is out of range.
  virtual Ref<IRkDBIndex> GetIndex(int32_t index) = 0;

  // The index called exactly `name`; null when there is none, or it is of another kind.
  virtual Ref<IRkDBIndex> GetIndexByName(std::string_view name) = 0;
  virtual Ref<IRkDBBitIndex> GetBitIndex(std::string_view name) = 0;
  virtual Ref<IRkDBManualBitIndex> GetManualBitIndex(std::string_view name) = 0;
  virtual Ref<IRkDBUsualIndex> GetUsualIndex(std::string_view name) = 0;
  virtual Ref<IRkDBHashIndex> GetHashIndex(std::string_view name) = 0;
  virtual Ref<IRkDBStringIndex> GetStringIndex(std::string_view name) = 0;
};

}  // namespace rkdb
