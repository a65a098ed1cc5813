/*
 * Runs one table of values through the four conversions of Variant and compares the results
 * exactly, then checks which values raise ConversionError instead.
 */
#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include <cmath>

namespace rkdb {
namespace {

TEST(VariantTest, ConvertsBetweenItsKinds) {
  const struct {
    Variant value;
    int64_t integer;
    double real;
    const char* text;
  } cases[] = {
      {{}, 0, 0, ""},
      {uint8_t{200}, 200, 200, "200"},
      {-7, -7, -7, "-7"},
      {1LL << 40, 1LL << 40, 0x1p40, "1099511627776"},
      {2.5, 2, 2.5, "2.5"},
      {-3.5, -4, -3.5, "-3.5"},
      {1.0 / 3, 0, 1.0 / 3, "0.333333333333333"},
      {1e18, 1'000'000'000'000'000'000, 1e18, "1E18"},
      {2.5e-7, 0, 2.5e-7, "2.5E-7"},
      {" 12", 12, 12, " 12"},
      {"$1F", 31, 31, "$1F"},
      {"1.5", 2, 1.5, "1.5"},
  };
  for (const auto& expected : cases) {
    // Halves go to the even neighbour: 2.5 gives 2, while 1.5 as text gives 2 and -3.5 gives -4.
    EXPECT_EQ(expected.value.ToInt64(), expected.integer) << expected.text;
    // The low 32 bits remain, so 1LL << 40 becomes 0 without an error.
    EXPECT_EQ(expected.value.ToInteger(), static_cast<int32_t>(expected.integer)) << expected.text;
    EXPECT_EQ(expected.value.ToDouble(), expected.real) << expected.text;
    EXPECT_EQ(expected.value.ToString(), expected.text);
  }
}

TEST(VariantTest, RefusesWhatIsNoNumber) {
  // Unlike 1e18 above, 1e30 does not fit in 64 bits either, so it raises instead of being cut.
  for (const Variant& value : {Variant::Null(), {""}, {"12a"}, {"nan"}, {1e30}, {std::nan("")}}) {
    EXPECT_THROW(value.ToInteger(), ConversionError);
  }
  EXPECT_THROW(Variant("x").ToDouble(), ConversionError);
  EXPECT_THROW(Variant::Null().ToString(), ConversionError);
}

}  // namespace
}  // namespace rkdb
