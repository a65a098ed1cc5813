#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include "storage/factories.h"
#include "storage/temporary_storage.h"

int main(int argc, char** argv) {
  using namespace rkdb;
  testing::InitGoogleMock(&argc, argv);
  RkSetTemporaryPacketStorage(RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, ""));
  return RUN_ALL_TESTS();
}
