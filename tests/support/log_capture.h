/*
 * Collects the library's log lines by level so that a test can read them. The constructor
 * registers the recorder, and the destructor takes it out before the members are released.
 */
#pragma once

#include <rkdb/rkdb.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rkdb {

// Is the library's logger while it lives. For one thread.
class LogCapture {
 public:
  LogCapture() { Rk_SetInternalPtr2(&logger_, GetMemoryManager().GetMem); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { Rk_SetInternalPtr2(nullptr, GetMemoryManager().GetMem); }

  const std::vector<std::string>& Lines(TRkLogLevel level) const { return recorder_->lines[level]; }

 private:
  struct Recorder : Implements<IRkLogger> {
    void Log(TRkLogLevel level, std::string_view text) override { lines[level].emplace_back(text); }

    // Indexed by the level itself, so llDebug has to be the highest level.
    std::array<std::vector<std::string>, llDebug + 1> lines;
  };

  // Must stay declared before logger_, which is initialized from it.
  Ref<Recorder> recorder_ = MakeRef<Recorder>();
  Ref<IRkLogger> logger_ = recorder_;
};

}  // namespace rkdb
