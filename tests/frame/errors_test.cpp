/*
 * Checks how messages are formatted, raised and logged. Ordinary failures write a debug line
 * before they reach the caller, while soft failures and assertions do not. Logging itself must not
 * raise, even when its own arguments are wrong.
 */
#include "frame/errors.h"

#include <gmock/gmock.h>

#include "frame/log.h"
#include "support/expectations.h"
#include "support/log_capture.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

TEST(FormatTest, FillsInEachKindOfPlaceholder) {
  // A precision is a minimum width, so 123 is not cut to two digits, and a placeholder inside an
  // argument is left as it is.
  EXPECT_EQ(Format("%d %x %.8x %.2x %s %f 100%%", INT64_MIN, -1, 0xAB, 0x123, "a%d", 2.5),
            "-9223372036854775808 FFFFFFFF 000000AB 123 a%d 2.50 100%");
  // With one integer given, these are a wrong type, a missing argument, an unknown letter and two
  // unfinished placeholders.
  for (const char* format : {"%s", "%d %d", "%q", "%", "%."}) {
    EXPECT_THROW(Format(format, 1), ConversionError) << format;
  }
}

TEST(ErrorsTest, AFailureIsLoggedAndRaisedWithItsPlace) {
  const LogCapture log;
  // Both ends belong to the range, so this passes and adds no line to the single one expected
  // below.
  CheckRange(5, 5, 5);
  try {
    CheckRange(6, 1, 5);
    FAIL();
  } catch (const Exception& error) {
    // Reads the exception being handled, so it has to be called inside the catch block.
    EXPECT_EQ(GetExceptionMessage(), "Range violation, value: 6, range: [1, 5]");
    EXPECT_NE(error.Address(), nullptr);
  }
  EXPECT_THAT(log.Lines(llDebug),
              ElementsAre(MatchesRegex("Debug message at [0-9A-F]+ : Range violation.*")));
}

TEST(ErrorsTest, AMessageIsCutButItsArgumentsAreNot) {
  // Percent signs show that RaiseMsg does not treat its text as a format; it keeps the first 255
  // of the 300.
  const std::string text(300, '%');
  EXPECT_EQ(Raised([&] { RaiseMsg(text); }), text.substr(0, 255));
  EXPECT_EQ(Raised([&] { RaiseFmt("%s", text); }), text);
}

TEST(ErrorsTest, SoftFailuresAndAssertionsLeaveNoDebugLine) {
  const LogCapture log;
  EXPECT_EQ(Raised<SoftException>([] { RaiseSoftFmt("bad %d", 1); }), "bad 1");
  EXPECT_THAT(Raised<AssertionError>([] { Assert(false, "broken"); }),
              MatchesRegex("broken \\(tests/frame/errors_test.cpp, line [0-9]+\\)"));
  EXPECT_THAT(log.Lines(llDebug), IsEmpty());
}

TEST(LogTest, NeverRaises) {
  const LogCapture log;
  // The missing argument turns into a logged complaint that quotes the format.
  RkLog(llError, "%d");
  RunOrLog("Closing", [] { throw std::runtime_error("no"); });
  EXPECT_THAT(log.Lines(llError), ElementsAre("RkLog invalid arguments for: %d", "Closing: no"));
}

}  // namespace
}  // namespace rkdb
