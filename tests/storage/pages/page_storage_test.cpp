/*
 * Stamps pages with marks and reads them back, through the mapped and the cached file storage,
 * each bare and under the transacted storage. One long random run compares a storage with a plain
 * vector, while others set a file size limit, hold locks or make a commit fail. The transaction
 * tests keep the file in memory, so that they can read and damage the headers and the map
 * underneath the storage that wrote them. There, a second opening of the same memory shows which
 * state has been committed.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "frame/conversions.h"
#include "storage/pages/locked_page.h"
#include "storage/pages/signed_header.h"
#include "storage/pages/transacted_page_storage.h"
#include "support/container_fixture.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/file_size_limit.h"

namespace rkdb {
namespace {

using testing::StartsWith;
using Marks = std::vector<int32_t>;

// A page's mark is its first word. One that is not 0 stands in its last word too.
void Mark(IRkPageStorage& pages, int32_t index, int32_t mark) {
  LockedPage page(pages, index, kForWriting);
  StoreLE<int32_t>(page.bytes(), 0, mark);
  StoreLE<int32_t>(page.bytes(), kPageSize - sizeof mark, mark);
  // Unlocking can raise, as when a cached page has to be written and cannot. The explicit release
  // lets that error reach the caller, with both words stored by then.
  page.Release();
}

Marks MarksOf(IRkPageStorage& pages) {
  Marks marks;
  for (int32_t index = 0; index < pages.GetPageCount(); ++index) {
    const LockedPage page(pages, index, kForReading);
    const auto mark = LoadLE<int32_t>(page.bytes());
    EXPECT_TRUE(mark == 0 || mark == LoadLE<int32_t>(page.bytes(), kPageSize - sizeof mark));
    marks.push_back(mark);
  }
  return marks;
}

Ref<IRkPageStorage> Transacted(Ref<IRkPageStorage> pages) {
  return MakeRef<RkTransactedPageStorage>(std::move(pages));
}

class PageFileTest : public testing::Test {
 protected:
  int64_t PagesOnDisk() const { return std::filesystem::file_size(path) / kPageSize; }

  // Stands before the path, which is built from it: members are initialised in the order of their
  // declaration.
  const TempDir dir;
  const std::string path = dir.File("pages");
};

// The safe kinds stand for the transacted storage on that file storage.
class EveryPageStorageTest : public PageFileTest,
                             public testing::WithParamInterface<ContainerKind> {
 protected:
  Ref<IRkPageStorage> Open(RkOpenMode mode) const {
    const Ref<IRkPageStorage> file = OpenPageFile(path, mode, GetParam().mapped);
    return GetParam().safe ? Transacted(file) : file;
  }
};

INSTANTIATE_TEST_SUITE_P(, EveryPageStorageTest, AllContainerKinds(), ContainerKindName);

TEST_P(EveryPageStorageTest, AgreesWithAVectorThroughResizesAndReopens) {
  std::mt19937 random(1);
  Ref<IRkPageStorage> pages = Open(omCreate);
  Marks model;
  for (int32_t step = 1; step <= 1500; ++step) {
    if (step % 60 == 1) {
      // Due at step 1 already, so there is a page before the first index is drawn. Sizes run from
      // 1 to 300, and a page cut off and added again must read 0, as a new vector element does.
      model.resize(1 + random() % 300);
      pages->SetPageCount(Count32(model));
    }
    const int32_t index = random() % model.size();
    Mark(*pages, index, model[index] = step);
    if (step % 70 == 0) pages->Flush();
    if (step % 400 == 0) {
      // Closed first, since the assignment alone would open the file while the old storage still
      // held it.
      pages = nullptr;
      pages = Open(omReadWrite);
    }
    if (step % 50 == 0) {
      ASSERT_EQ(MarksOf(*pages), model) << "step " << step;
    }
  }
  pages = nullptr;
  // Once closed, a plain file ends with its last page, even if the mapped storage had grown it by
  // a whole segment. A transacted file also holds headers and a map, so its length is not
  // compared.
  if (!GetParam().safe) {
    EXPECT_EQ(PagesOnDisk(), Count32(model));
  }

  pages = Open(omReadOnly);
  EXPECT_EQ(Raised([&] { Mark(*pages, 0, 1); }), "PageStorage is read-only");
  EXPECT_EQ(Raised([&] { pages->SetPageCount(1000); }), "PageStorage is read-only");
  EXPECT_THROW(pages->LockPage(-1, false), Exception);
  EXPECT_THROW(pages->LockPage(Count32(model), false), Exception);
  EXPECT_THROW(pages->UnLockPage(0), Exception);
  EXPECT_THAT(Raised([&] { pages->SetOption(2, 0); }), testing::EndsWith(": invalid option - 2"));
  // Error 16 is EBUSY on Linux: the file is still open here. The refused creation must leave its
  // marks alone, which the next line checks.
  EXPECT_THAT(Raised([&] { Open(omCreate); }), StartsWith("RkOpenFile error 16: "));
  EXPECT_EQ(MarksOf(*pages), model);
}

TEST_P(EveryPageStorageTest, UsesWhatTheSizeLimitAllowsAndThenRaises) {
  // Declared before the storage, so that it still holds while the storage closes. The mapped
  // storage, which otherwise grows by 256 pages, has to settle for less under a limit of ten.
  const FileSizeLimit limit(10 * kPageSize);
  const Ref<IRkPageStorage> pages = Open(omCreate);
  pages->SetPageCount(4);
  Mark(*pages, 3, 7);
  EXPECT_THROW(pages->SetPageCount(11), OSError);
  pages->SetPageCount(5);
  pages->Flush();
  EXPECT_EQ(MarksOf(*pages), (Marks{0, 0, 0, 7, 0}));
}

TEST_P(EveryPageStorageTest, APartialPageAtTheEndDoesNotShowInANewOne) {
  WriteWholeFile(path, std::string(100, 'x'));
  const Ref<IRkPageStorage> pages = Open(omReadWrite);
  // In a plain file the 100 bytes lie at the start of what becomes page 0. Left there, they would
  // give the mark 0x78787878.
  pages->SetPageCount(1);
  EXPECT_EQ(MarksOf(*pages), Marks{0});
}

// CTest runs this with and without the switch.
TEST_F(PageFileTest, TheCommandLineChoosesTheStorage) {
  const bool has_switch =
      ReadWholeFile("/proc/self/cmdline").find("/NoMapFiles") != std::string::npos;
  // The option is refused with a message that begins with the class name, which shows the storage
  // chosen.
  EXPECT_THAT(Raised([&] { RkOpenPageStorage(path, omCreate, kPageSize)->SetOption(1, 0); }),
              StartsWith(has_switch ? "RkPageStorageOnFile" : "RkPageStorageMapFile"));
}

TEST_F(PageFileTest, AMappedFileGrowsBySegmentsAndNotUnderALock) {
  const auto pages = MakeRef<RkPageStorageMapFile>(path, omCreate, kPageSize);
  pages->SetPageCount(1);
  EXPECT_EQ(PagesOnDisk(), 256);
  const LockedPage held(*pages, 0, kForWriting);
  // Still within the first segment of 256 pages, so the lock does not matter. Page 257 would need
  // a new mapping.
  pages->SetPageCount(256);
  EXPECT_EQ(Raised([&] { pages->SetPageCount(257); }),
            "Cannot change size, some pages are locked (1)");
  EXPECT_EQ(Raised([&] { pages->Flush(); }), "Cannot clear mapping, some pages are locked (1)");

  // Unlike SetPageCount, this adds a segment while the lock is held, and 257 pages round up to
  // 512. The bytes locked before must still be the file's own, so the x shows without a flush.
  pages->Extend(257);
  StoreLE<char>(held.bytes(), 0, 'x');
  EXPECT_EQ(PagesOnDisk(), 512);
  EXPECT_EQ(ReadWholeFile(path)[0], 'x');
}

TEST_F(PageFileTest, ACachedPageThatCannotBeWrittenStaysPending) {
  const std::string write_error = "RkPageStorageOnFile.UnLockPage: File write error";
  Ref<IRkPageStorage> pages = MakeRef<RkPageStorageOnFile>(path, omCreate, kPageSize);
  pages->SetPageCount(12);
  const Marks expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
  {
    // A limit of 0 makes every write fail, even one inside the twelve pages that the file has
    // already.
    const FileSizeLimit limit(0);
    for (int32_t index = 0; index < 10; ++index) Mark(*pages, index, index + 1);
    // Ten changed pages can wait in memory, and an eleventh forces a write. That fails, yet the
    // new mark is kept, so index 10 is expected to hold 11.
    EXPECT_EQ(Raised([&] { Mark(*pages, 10, 11); }), write_error);
    EXPECT_EQ(Raised([&] { pages->LockPage(11, true); }), write_error);
    EXPECT_EQ(Raised([&] { pages->Flush(); }), write_error);
    EXPECT_EQ(MarksOf(*pages), expected);
  }
  pages->Flush();
  pages = nullptr;
  EXPECT_EQ(MarksOf(*OpenPageFile(path, omReadOnly, false)), expected);
}

TEST_F(PageFileTest, ACachedPageThatCannotBeWrittenKeepsNoOtherFromTheFile) {
  const auto marks_on_disk = [&] {
    const std::string file = ReadWholeFile(path);
    Marks marks;
    for (size_t offset = 0; offset < file.size(); offset += kPageSize) {
      marks.push_back(LoadLE<int32_t>(AsBytes(file), offset));
    }
    return marks;
  };
  const Ref<IRkPageStorage> pages = MakeRef<RkPageStorageOnFile>(path, omCreate, kPageSize);
  pages->SetPageCount(6);
  {
    const FileSizeLimit limit(3 * kPageSize);
    // Page 5 lies beyond the limit and was changed first. A flush that gave up at its first error
    // would leave pages 1 and 0 unwritten too.
    for (const int32_t index : {5, 1, 0}) Mark(*pages, index, index + 1);  // in this order
    EXPECT_EQ(Raised([&] { pages->Flush(); }), "RkPageStorageOnFile.UnLockPage: File write error");
  }
  EXPECT_EQ(marks_on_disk(), (Marks{1, 2, 0, 0, 0, 0}));
  pages->Flush();
  EXPECT_EQ(marks_on_disk(), (Marks{1, 2, 0, 0, 0, 6}));
}

TEST_F(PageFileTest, ReadersKeepTheirBytesWhileThePageIsCopied) {
  const Ref<IRkPageStorage> pages = Transacted(OpenPageFile(path, omCreate, false));
  pages->SetPageCount(20);
  Mark(*pages, 0, 1);
  pages->Flush();

  LockedPage first_reader(*pages, 0, kForReading);
  LockedPage second_reader(*pages, 0, kForReading);
  LockedPage writer(*pages, 0, kForWriting);
  first_reader.Release();
  // The cache lets only ten changed pages wait, so changing 19 others would overwrite the reader's
  // bytes or the writer's copy if either were given up too early.
  for (int32_t index = 1; index < 20; ++index) Mark(*pages, index, 5);
  FillBytes(writer.bytes(), 2);
  writer.Release();
  for (int32_t index = 1; index < 20; ++index) Mark(*pages, index, 6);
  EXPECT_EQ(LoadLE<int32_t>(second_reader.bytes()), 1);
  // The lock counted is the second reader's, on the bytes from before the copy.
  EXPECT_EQ(Raised([&] { pages->Flush(); }), "Cannot commit, some pages are locked (1)");
  second_reader.Release();
  pages->Flush();
  EXPECT_EQ(MarksOf(*pages)[0], 0x02020202);
}

class TransactionTest : public testing::Test {
 protected:
  static constexpr size_t kHeaderSize = 4096;
  // Offsets within a header. The identifier and the checksum's digits take 54 bytes, and the
  // checksum covers the 4040 bytes from offset 56 to the end.
  static constexpr size_t kGeneration = 56;
  static constexpr size_t kPageCount = 60;
  static constexpr size_t kMapPages = 96;

  // Generation 1, in header 1: logical pages 0 and 1 on physical pages 1 and 2, the map on 3.
  TransactionTest() {
    pages->SetPageCount(2);
    Mark(*pages, 0, 10);
    Mark(*pages, 1, 11);
    pages->Flush();
  }

  // Goes past the failing storage, straight to the memory beneath it.
  ByteSpan Physical(int32_t page) { return memory->LockPage(page, true); }
  ByteSpan Header(size_t which) { return Physical(0).subspan(which * kHeaderSize, kHeaderSize); }
  int32_t Word(size_t which, size_t offset) { return LoadLE<int32_t>(Header(which), offset); }

  // What an opening would find now.
  Marks Committed() {
    const Ref<IRkPageStorage> reopened = Transacted(memory);
    // Keeps this second storage from writing to the shared memory when it closes.
    reopened->SetOption(RkTransactedPageStorage::kNoCommitOption, 1);
    return MarksOf(*reopened);
  }

  const Ref<IRkPageStorage> memory = RkCreateMemPageStorage(kPageSize);
  const Ref<FailingPageStorage> failing = MakeRef<FailingPageStorage>(memory);
  Ref<IRkPageStorage> pages = Transacted(failing);
};

TEST_F(TransactionTest, HeadersAlternateAndFreedPagesAreReusedOrCutOff) {
  // The checksum of 4040 zero bytes.
  EXPECT_EQ(AsChars(Header(0).first(54)), "{2D66E4EF-C83A-4C29-8775-2644C12B4472}34D7371902E55F65");
  EXPECT_EQ((Marks{Word(1, kGeneration), Word(1, kPageCount), Word(1, kMapPages)}),
            (Marks{1, 2, 3}));
  // Nothing has changed, so no generation is made and header 0 stays blank.
  pages->Flush();
  EXPECT_EQ(Word(0, kGeneration), 0);

  Mark(*pages, 1, 20);
  Mark(*pages, 1, 21);
  EXPECT_EQ(Committed(), (Marks{10, 11}));
  pages->Flush();
  // The first mark copied logical page 1 to physical page 4 and the second wrote there again, so
  // the new map lands on 5.
  EXPECT_EQ((Marks{Word(0, kGeneration), Word(0, kMapPages)}), (Marks{2, 5}));
  EXPECT_EQ(AsChars(Physical(5).first(8)), FromHex("01000000 04000000"));

  Mark(*pages, 1, 22);
  pages = nullptr;
  // Physical pages 2 and 3 served only generation 1. They take the new copy and the new map, so
  // that pages 4 and 5 can be cut off.
  EXPECT_EQ(memory->GetPageCount(), 4);
  EXPECT_EQ(Committed(), (Marks{10, 22}));
}

TEST_F(TransactionTest, TheNewestWholeHeaderCounts) {
  Mark(*pages, 0, 20);
  pages->Flush();
  StoreLE<int32_t>(Header(1), kGeneration, 2);
  StoreChecksum(Header(1));
  // Both headers are whole and claim generation 2, and header 0 wins the tie.
  EXPECT_EQ(Committed(), (Marks{20, 11}));
  // The checksum is not renewed, so header 0 no longer counts and header 1 leads back to the first
  // state.
  Header(0).back() = std::byte{1};
  EXPECT_EQ(Committed(), (Marks{10, 11}));
  Header(1).back() = std::byte{1};
  EXPECT_EQ(Raised([&] { Committed(); }), "No valid headers found in container");
}

TEST_F(TransactionTest, TheMapSpansPagesAndNoCommitDropsChanges) {
  // A page of 8192 bytes holds 2048 map entries of four bytes, so logical page 2048 is the first
  // to need a second map page.
  pages->SetPageCount(2049);
  Mark(*pages, 2048, 5);
  pages->Flush();
  pages->SetOption(RkTransactedPageStorage::kNoCommitOption, 1);
  Mark(*pages, 2048, 6);
  pages->Flush();
  pages = nullptr;
  EXPECT_EQ(Committed().at(2048), 5);
}

TEST_F(TransactionTest, AFailedCommitLeavesAWholeStateAndCanBeRepeated) {
  // Each round moves the failure further into the commit, until a commit gets through without
  // meeting it.
  for (int32_t n = 0, failed = true; failed; ++n) {
    const Marks before = Committed();
    Mark(*pages, 0, 100 + n);
    const Marks attempted = MarksOf(*pages);
    failing->FailAt(n);
    const std::string error = Raised([&] { pages->Flush(); });
    failed = failing->Heal();
    ASSERT_EQ(error == FailingPageStorage::kMessage, failed);

    // The header may be in the file already, and then what it names must not change.
    if (n % 2 == 0) pages->Flush();
    Mark(*pages, 0, 200 + n);
    Mark(*pages, 1, 300 + n);
    // After an even n the repeated flush has committed the attempt. After an odd n either state
    // may stand: for n = 1 that is {200, 300} or {101, 300}. The marks just made must not show in
    // either case.
    EXPECT_THAT(Committed(), testing::AnyOf(n % 2 == 0 ? attempted : before, attempted)) << n;
    pages->Flush();
    EXPECT_EQ(Committed(), (Marks{200 + n, 300 + n}));
  }
  // Failed commits must not use up pages for good.
  EXPECT_LE(memory->GetPageCount(), 10);
}

TEST_F(TransactionTest, ADamagedMapIsRefused) {
  // The sound values are 2 logical pages, the map on 3 and logical page 0 on 1. A third logical
  // page would have no entry. Among the page numbers, 0 holds the headers, 4 lies past the end,
  // and the others tried in range are in use already. A header has room for 1000 map pages, thus
  // for 2048000 logical pages.
  const std::pair<ByteSpan, Marks> damages[] = {
      {Header(1).subspan(kPageCount), {-1, 3, 2048000, 2048001, INT32_MAX}},
      {Header(1).subspan(kMapPages), {-1, 0, 1, 4, INT32_MAX}},
      {Physical(3), {-1, 0, 2, 3, 4, INT32_MAX}}};
  for (const auto& [place, values] : damages) {
    const auto sound = LoadLE<int32_t>(place);
    for (const int32_t value : values) {
      StoreLE<int32_t>(place, 0, value);
      // Renewed so that the header still counts and the damage has to be found in the map itself.
      StoreChecksum(Header(1));
      EXPECT_EQ(Raised([this] { Committed(); }), "Damaged page map in container") << value;
    }
    StoreLE<int32_t>(place, 0, sound);
  }
}

}  // namespace
}  // namespace rkdb
