#include "platform/file.h"

#include <gtest/gtest.h>
#include <rkdb/exceptions.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

namespace fs = std::filesystem;

// The error number with which `call` fails; 0 when it does not.
template <class Call>
int ErrorOf(Call&& call) {
  try {
    call();
  } catch (const OSError& error) {
    return error.Code();
  }
  return 0;
}

int OpenError(const std::string& name, RkOpenMode mode) {
  return ErrorOf([&] { File(name, mode); });
}

class FileTest : public testing::Test {
 protected:
  const TempDir dir;
  const std::string path = dir.File("file");
};

TEST_F(FileTest, AWriterExcludesEveryOtherOpenAndReadersShare) {
  WriteWholeFile(path, "content");
  const std::string alias = dir.File("alias");
  fs::create_hard_link(path, alias);
  for (const RkOpenMode held : {omReadOnly, omReadWrite}) {
    const File holder(path, held);
    EXPECT_EQ(OpenError(alias, omReadOnly), held == omReadOnly ? 0 : EBUSY);
    EXPECT_EQ(OpenError(alias, omReadWrite), EBUSY);
    EXPECT_EQ(OpenError(alias, omCreate), EBUSY);
    EXPECT_EQ(ReadWholeFile(path), "content");
  }
  EXPECT_EQ(File(path, omCreate).Size(), 0);
}

TEST_F(FileTest, OpensOnlyRegularFiles) {
  EXPECT_EQ(OpenError(path, omReadOnly), ENOENT);
  EXPECT_EQ(OpenError(dir.path(), omReadOnly), EISDIR);
  EXPECT_EQ(OpenError(path + '\0' + "more", omCreate), EINVAL);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(OpenError(path, omReadOnly), EINVAL);
}

TEST_F(FileTest, ATemporaryFileIsNewAndPrivateAndHasNoName) {
  const std::string victim = dir.File("victim");
  fs::create_symlink(victim, path);
  EXPECT_EQ(OpenError(path, omTemporary), EEXIST);
  EXPECT_FALSE(fs::exists(victim));
  fs::remove(path);

  const File file(path, omTemporary);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  fs::perms permissions = fs::perms::unknown;
  for (const fs::path& descriptor : fs::directory_iterator("/proc/self/fd")) {
    if (fs::read_symlink(descriptor).native().starts_with(path)) {
      permissions = fs::status(descriptor).permissions();
    }
  }
  EXPECT_EQ(permissions, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileTest, TheSizeLimitIsAnErrorAndNoSignal) {
  File file(path, omCreate);
  file.SetSize(200);
  const FileSizeLimit limit(100);
  EXPECT_EQ(ErrorOf([&] { file.SetSize(201); }), EFBIG);
  EXPECT_EQ(ErrorOf([&] { file.Write(100, AsBytes("x")); }), EFBIG);
  EXPECT_EQ(ErrorOf([&] { file.Write(99, AsBytes("x")); }), 0);
  EXPECT_EQ(file.Size(), 200);
}

TEST_F(FileTest, GrownAndFilledRangesHaveTheirPlaceOnTheDisk) {
  constexpr int64_t kSize = 1 << 20;
  const auto bytes_on_disk = [&] {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_blocks * S_BLKSIZE;
  };
  File file(path, omCreate);
  file.SetSize(kSize);
  EXPECT_GE(bytes_on_disk(), kSize);
  fs::resize_file(path, 2 * kSize);
  file.FillHoles();
  EXPECT_GE(bytes_on_disk(), 2 * kSize);
}

}  // namespace
}  // namespace rkdb
