#include "frame/shared_heap.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

namespace rkdb {
namespace {

// Hosts and libraries of other builds find one another by this name, so it must never change.
TEST(SharedHeapTest, TheBlockIsNamedAfterTheThread) {
  const auto expected = [] {
    return "RkShareMem-Thread-4294967294-ThreadId-%d" + std::to_string(gettid());
  };
  EXPECT_EQ(GetSharedHeapName(), expected());
  std::pair<std::string, std::string> other_thread;
  std::thread([&] { other_thread = {GetSharedHeapName(), expected()}; }).join();
  EXPECT_EQ(other_thread.first, other_thread.second);
  EXPECT_NE(other_thread.first, GetSharedHeapName());
}

}  // namespace
}  // namespace rkdb
