/*
 * Sets up Google Mock and the library, then runs the tests.
 */
#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  rkdb::RkDBInitialize("");
  return RUN_ALL_TESTS();
}
