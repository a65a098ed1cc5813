#include "storage/bitmap/in_mem_bit_array.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "storage/bitsets/persist_bit_array.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

TEST(InMemBitArrayTest, AgreesWithASet) {
  std::mt19937 random(1);
  const auto draw = [&] { return static_cast<int32_t>(random() % 4 * 65500 + random() % 70); };
  const auto bits = MakeRef<RkInMemBitArray>();
  std::set<int32_t> model;
  for (int step = 0; step < 5000; ++step) {
    const int32_t bit = draw();
    if (const unsigned choice = random() % 100; choice == 0) {
      bits->Clear();
      model.clear();
    } else if (choice < 10) {
      const auto other = MakeRef<RkInMemBitArray>();
      other->SetRange(bit, bit + 2, true);
      bits->Combine(other, boOr);
      model.insert({bit, bit + 1, bit + 2});
    } else if (choice < 40) {
      bits->SetBit(bit, true);
      model.insert(bit);
    } else if (choice < 60) {
      ASSERT_EQ(bits->GetBit(bit), model.erase(bit) == 1);
      bits->SetBit(bit, false);
    } else if (choice < 90) {
      int32_t first = 0;
      ASSERT_EQ(bits->PopFirst(first), !model.empty());
      ASSERT_EQ(first, model.empty() ? -1 : model.extract(model.begin()).value());
    } else {
      ASSERT_EQ(bits->Count(), std::ssize(model));
    }
  }
}

TEST(InMemBitArrayTest, RefusesWhatItCannotDo) {
  const auto bits = MakeRef<RkInMemBitArray>();
  EXPECT_EQ(Raised([&] { bits->GetBit(1 << 30); }), "Invalid bit number");
  EXPECT_EQ(Raised([&] { bits->SetRange(-1, 5, true); }), "Invalid bit number");
  EXPECT_EQ(Raised([&] { bits->Combine(bits, boAnd); }), "Not implemented");
  EXPECT_THROW(bits->Combine(RkAllocTemporaryBitArray(), boOr), InvalidCastError);
  EXPECT_THROW(RkAllocTemporaryBitArray()->Combine(bits, boOr), InvalidCastError);
}

}  // namespace
}  // namespace rkdb
