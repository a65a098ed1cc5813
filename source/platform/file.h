// Files on disk, and views of them in memory. Every failure is an `OSError`, never a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/bytes.h"

namespace rkdb {

enum RkOpenMode : uint8_t {
  omReadOnly,   // the file must exist
  omReadWrite,  // made when missing
  omCreate,     // made when missing, else emptied
  omTemporary,  // made for its owner alone, under a name that nothing holds, not even a link; it
                // gives up the name at once, and so goes with the process however that ends
};

// An open regular file. One that is open for writing excludes every other `File` on it, under any
// name and in any process; read-only ones share. A refused open leaves the content alone.
//
// A child that `fork` makes gets a copy of this object, and of all that is cached above it. So that
// the child cannot spoil the parent's work, as by closing its databases at exit, a file that is
// open for writing serves only the process that opened it.
class File {
 public:
  File(std::string_view name, RkOpenMode mode);
  File(File&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)),
        writer_(std::exchange(other.writer_, kNobody)) {}
  ~File();

  // Raises in a child that has inherited a writable file. Changing the file does this itself; the
  // user of a view must ask.
  void CheckNotInherited() const {
    if (writer_ != kNobody && writer_ != fork_depth_) RaiseInherited();
  }

  int64_t Size() const;

  // Returns how many bytes were read, fewer than asked for only at the end of the file.
  size_t Read(int64_t offset, ByteSpan buffer) const;

  // Writes all of `data`.
  void Write(int64_t offset, ByteView data);

  // Cuts the file, or grows it with zeros that have their place on the disk. A failed growth
  // leaves the size as it was.
  void SetSize(int64_t size);

  // Gives the holes of a sparse file their place on the disk: writing to one through a view would
  // otherwise end the process when the disk is full.
  void FillHoles();

 private:
  friend class FileView;

  explicit File(int descriptor) : descriptor_(descriptor) {}

  [[noreturn]] static void RaiseInherited();

  static constexpr int kNobody = -1;
  static inline constinit int fork_depth_ = 0;  // one more in a child than in its parent

  int descriptor_;
  int writer_ = kNobody;  // the fork depth of the process that holds the file for writing
};

// A range of a file, mapped while the view lives and coherent with the file. It may reach beyond
// the end, where its bytes must not be touched until the file has grown.
class FileView {
 public:
  FileView() = default;

  // `offset` is a multiple of `SystemPageSize`.
  FileView(const File& file, int64_t offset, size_t size, bool writable);
  FileView(FileView&& other) noexcept : bytes_(std::exchange(other.bytes_, {})) {}
  FileView& operator=(FileView other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~FileView();

  // Empty for a view of nothing.
  ByteSpan bytes() const { return bytes_; }

 private:
  ByteSpan bytes_;
};

int32_t SystemPageSize();

// Whether anything has that name, a dangling link included.
bool FileExists(std::string_view name);

// Whether the name leads to a file of one byte or more.
bool FileHasContent(std::string_view name);

}  // namespace rkdb
