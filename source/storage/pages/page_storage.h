#pragma once

#include <rkdb/object.h>

#include <cstdint>

#include "platform/bytes.h"

namespace rkdb {

// The page size of every container.
inline constexpr int32_t kPageSize = 8192;

// An array of equal pages, numbered from 0, that are locked to be read or changed in place.
// It takes no lock of its own: the container above it holds the global one.
class IRkPageStorage : public virtual IRkInterface {
 public:
  virtual int32_t GetPageSize() = 0;
  virtual bool GetReadOnly() = 0;
  virtual int32_t GetPageCount() = 0;

  // Grows or shrinks the array. A new page starts with four zero bytes; the rest is unspecified.
  virtual void SetPageCount(int32_t count) = 0;

  // Grows the array to `count` pages, whether or not some are locked.
  virtual void Extend(int32_t count) { SetPageCount(count); }

  // The page's bytes, valid until the matching unlock and changeable only with `for_write`.
  // A page may be locked several times.
  virtual ByteSpan LockPage(int32_t index, bool for_write) = 0;

  // Ends one lock. The lock is gone even when a write-back makes this raise.
  virtual void UnLockPage(int32_t index) = 0;

  // Where the page lies, only to be prefetched. Empty when that is not known without any work.
  virtual ByteView PeekPage(int32_t /*index*/) const noexcept { return {}; }

  // Hands every change to the operating system; a transacted storage commits.
  virtual void Flush() = 0;

  // Raises for an option that the storage does not know.
  virtual void SetOption(int32_t option, int32_t value) = 0;
};

}  // namespace rkdb
