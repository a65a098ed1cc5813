#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <string_view>

namespace rkdb {

enum TRkLogLevel : uint8_t {
  llInfo,   // statements and progress
  llError,  // failures and misuse
  llDebug,  // debug notes and repairs
};

// The host's log; see `Rk_SetInternalPtr2`.
class IRkLogger : public virtual IInterface {
 public:
  // Called on whichever thread is working in the library, at times under the library's lock: so it
  // must not wait for another thread that uses the library.
  virtual void Log(TRkLogLevel level, std::string_view text) = 0;
};

}  // namespace rkdb
