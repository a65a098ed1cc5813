/*
 * Feeds keys and values to TInt2IntBuffer and records, through the StoreValues override, the lists
 * it hands over. A list leaves the buffer when its codes grow too long, the pool is full, a value
 * enters a new window, or SwapAll is called. The last two tests run SwapAll in a child process
 * whose standard output is broken or closed.
 */
#include "fulltext/search/posting_buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "platform/file.h"
#include "support/expectations.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;

class RecordingBuffer : public TInt2IntBuffer {
 public:
  using TInt2IntBuffer::TInt2IntBuffer;

  std::vector<std::pair<int32_t, RkIntArray>> handed_over;
  bool failing = false;

 private:
  void StoreValues(int32_t key, const RkIntArray& values) override {
    // Raising before recording keeps a refused list out of handed_over.
    RaiseIf(failing, "sink failed");
    handed_over.emplace_back(key, values);
  }
};

TEST(PostingBufferTest, HandsOverEveryValueOnceAndInOrder) {
  // Short lists, lists that exhaust the pool, and one list whose code count wraps round.
  for (const auto& [key_count, threshold] : {std::pair{50, 102}, {40'000, 102}, {1, 1'000'000}}) {
    RecordingBuffer buffer(300, threshold);
    std::map<int32_t, RkIntArray> model;
    std::mt19937 random(1);
    int32_t value = 0;
    for (int step = 0; step < 100'000; ++step) {
      // Most steps add 0 or 1, so values repeat. The last nine add 2^20 up to 2^28, together 2^29
      // - 2^20, which keeps the value below 2^30.
      value += step > 99'990 ? 1 << (step - 99'971) : random() % 4 == 0;
      // The multiplier is odd, so modulo 2^32 different numbers stay different keys while
      // spreading over the whole range, negative keys included.
      const auto key = static_cast<int32_t>(random() % key_count * 0x9E3779B1);
      buffer.AddInfo(key, value);
      model[key].push_back(value);
    }
    buffer.SwapAll();
    // A second call must hand over nothing, or the lists below would hold values twice.
    buffer.SwapAll();

    std::map<int32_t, RkIntArray> stored;
    for (const auto& [key, values] : buffer.handed_over) {
      stored[key].insert(stored[key].end(), values.begin(), values.end());
    }
    EXPECT_TRUE(stored == model) << key_count << " keys";
  }
}

TEST(PostingBufferTest, HandsOverALongListAndEverythingAtANewWindow) {
  RecordingBuffer buffer(300, 5);
  for (const int32_t value : {64, 127, 191}) buffer.AddInfo(7, value);  // 2, 1 and 2 bytes
  // The codes hold differences: 64, 63 and 64 take 2 + 1 + 2 = 5 bytes, which just meets the
  // limit. The next value adds a sixth byte and leaves together with its list.
  EXPECT_THAT(buffer.handed_over, IsEmpty());
  buffer.AddInfo(7, 192);
  EXPECT_THAT(buffer.handed_over, ElementsAre(Pair(7, ElementsAre(64, 127, 191, 192))));

  buffer.AddInfo(8, 32767);
  buffer.AddInfo(9, 32767);
  testing::internal::CaptureStdout();
  // 32768 is 2^15, the start of the next window, so the lists of both 8 and 9 go, though only 8
  // gets a value.
  buffer.AddInfo(8, 32768);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Swapp...-Ok. (2)\n");
  EXPECT_THAT(buffer.handed_over, SizeIs(3));
}

TEST(PostingBufferTest, AFullPoolGivesUpTheKeyUsedLongestAgoEvenAfterAFailure) {
  constexpr int32_t kBlocks = 16 * 1820;
  RecordingBuffer buffer(300, 102);
  for (int32_t key = 0; key < kBlocks - 1; ++key) buffer.AddInfo(key, 1);
  // Key 0 is used again here, which leaves key 1 as the one unused longest; the next line takes
  // the last free block.
  buffer.AddInfo(0, 2);
  buffer.AddInfo(kBlocks - 1, 2);
  EXPECT_THAT(buffer.handed_over, IsEmpty());

  buffer.failing = true;
  EXPECT_EQ(Raised([&] { buffer.AddInfo(kBlocks, 3); }), "sink failed");
  buffer.failing = false;
  // The failed attempt must leave key 1 in place, so that the retry hands it over exactly once.
  buffer.AddInfo(kBlocks, 3);
  EXPECT_THAT(buffer.handed_over, ElementsAre(Pair(1, ElementsAre(1))));
}

TEST(PostingBufferTest, RefusesValuesThatDecreaseOrFitNoCode) {
  RecordingBuffer buffer(300, 102);
  buffer.AddInfo(1, 5);
  // The order holds across keys: 3 is refused for key 2 because key 1 already had 5.
  EXPECT_THAT(Raised<AssertionError>([&] { buffer.AddInfo(2, 3); }),
              testing::StartsWith("TInt2IntBuffer.AddInfo: value < lastValue"));
  EXPECT_THROW(buffer.AddInfo(1, 1 << 30), Exception);
}

TEST(PostingBufferTest, SurvivesAStandardOutputThatNobodyReads) {
  const auto flush_into_broken_pipe = [] {
    int ends[2];
    // With the reading end closed, a write raises SIGPIPE, which by default would kill the child
    // before its exit code of 0.
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0 || close(ends[0]) != 0) _exit(1);
    RecordingBuffer(300, 102).SwapAll();
    _exit(0);
  };
  EXPECT_EXIT(flush_into_broken_pipe(), testing::ExitedWithCode(0), "");
}

TEST(PostingBufferTest, NeverPrintsIntoAFileOfAHostThatClosedStandardOutput) {
  const TempDir dir;
  const auto flush_beside_a_file = [&] {
    close(STDOUT_FILENO);
    // A new file takes the lowest free descriptor, normally 1 here, so text meant for standard
    // output would land in it and make its size nonzero.
    const File file(dir.File("data"), omCreate);
    RecordingBuffer(300, 102).SwapAll();
    _exit(file.Size() != 0);
  };
  EXPECT_EXIT(flush_beside_a_file(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rkdb
