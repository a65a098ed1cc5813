/*
 * Wraps a regular file that is locked as a whole, read and written at explicit offsets, and mapped
 * in parts by FileView. Failed system calls raise an OSError. A file open for writing belongs to
 * the process that opened it: a handler counts forks, and Write and SetSize refuse to work in a
 * child. Growth allocates real disk space, because a store into a mapped hole on a full disk would
 * end in a signal, not in an error.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <pthread.h>
#include <rkdb/exceptions.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/process.h"

namespace rkdb {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kEverybody = 0666;

// Repeats a system call that a signal interrupted, and raises any other failure.
template <class Call>
auto Checked(Call&& call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) RaiseOSError(errno);
  }
}

struct stat StatusOf(int descriptor) {
  struct stat status {};
  Checked([&] { return fstat(descriptor, &status); });
  return status;
}

int AccessFlags(RkOpenMode mode) {
  if (mode == omReadOnly) return O_RDONLY;
  return O_RDWR | O_CREAT | (mode == omTemporary ? O_EXCL : 0);
}

int OpenDescriptor(const std::string& name, RkOpenMode mode) {
  // The system would read the name only up to the zero byte and open another file.
  if (name.find('\0') != std::string::npos) RaiseOSError(EINVAL);
  // Without O_NONBLOCK, opening a pipe would wait for its other end.
  const int flags = AccessFlags(mode) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const mode_t permissions = mode == omTemporary ? kOwnerOnly : kEverybody;
  return Checked([&] { return AvoidStandardStreams(open(name.c_str(), flags, permissions)); });
}

// The system answers a write beyond the process's file-size limit with a signal.
void CheckSizeLimit(int64_t end) {
  rlimit limit{};
  Checked([&] { return getrlimit(RLIMIT_FSIZE, &limit); });
  // RLIM_INFINITY is the largest rlim_t, so without a limit every size passes.
  if (static_cast<rlim_t>(end) > limit.rlim_cur) RaiseOSError(EFBIG);
}

// Returns the error number, 0 on success.
int Allocate(int descriptor, int64_t from, int64_t to) {
  // posix_fallocate returns its error and leaves errno alone, so Checked does not fit here.
  int code = EINTR;
  while (code == EINTR) code = posix_fallocate(descriptor, from, to - from);
  return code;
}

}  // namespace

// Once the delegated constructor is done, a raise in this body runs the destructor, which closes
// the descriptor.
File::File(std::string_view name, RkOpenMode mode) : File(OpenDescriptor(std::string(name), mode)) {
  // Without a name, the file vanishes when its last descriptor closes, even after a crash.
  if (mode == omTemporary) Checked([&] { return unlink(std::string(name).c_str()); });
  const mode_t type = StatusOf(descriptor_).st_mode;
  if (!S_ISREG(type)) RaiseOSError(S_ISDIR(type) ? EISDIR : EINVAL);
  // Several readers may share a file, but a writer needs it alone. LOCK_NB makes a conflict fail
  // at once, as EBUSY, where it would otherwise wait.
  if (flock(descriptor_, (mode == omReadOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    RaiseOSError(errno == EWOULDBLOCK ? EBUSY : errno);
  }
  static constinit std::once_flag counting_forks;
  // The handler runs in the child. A file opened for writing at depth 0 keeps 0 in writer_, while
  // a forked child counts 1, and the difference marks the file as inherited.
  std::call_once(counting_forks, pthread_atfork, nullptr, nullptr, [] { ++fork_depth_; });
  if (mode != omReadOnly) writer_ = fork_depth_;
  // Emptied only under the lock; O_TRUNC at opening would wipe a file that another process is
  // using.
  if (mode == omCreate) SetSize(0);
  posix_fadvise(descriptor_, 0, 0, POSIX_FADV_RANDOM);
}

// A forked child shares the lock with its parent, and unlocking in either would end it for both,
// so a child only closes its descriptor.
File::~File() {
  // Closing would leave the lock with any child that still has the descriptor.
  if (writer_ == fork_depth_) flock(descriptor_, LOCK_UN);
  if (descriptor_ >= 0) close(descriptor_);
}

void File::RaiseInherited() {
  throw OSError(EPERM, "The file is open for writing in a parent process");
}

int64_t File::Size() const { return StatusOf(descriptor_).st_size; }

size_t File::Read(int64_t offset, ByteSpan buffer) const {
  ByteSpan rest = buffer;
  while (!rest.empty()) {
    const ssize_t count =
        Checked([&] { return pread(descriptor_, rest.data(), rest.size(), offset); });
    // The end of the file is no error: 100 bytes asked for at offset 50 of an 80-byte file return
    // 30.
    if (count == 0) break;
    rest = rest.subspan(count);
    offset += count;
  }
  return buffer.size() - rest.size();
}

void File::Write(int64_t offset, ByteView data) {
  CheckNotInherited();
  CheckSizeLimit(offset + std::ssize(data));
  while (!data.empty()) {
    const ssize_t count =
        Checked([&] { return pwrite(descriptor_, data.data(), data.size(), offset); });
    // Going on after a count of 0 could loop forever.
    if (count == 0) RaiseOSError(EIO);
    data = data.subspan(count);
    offset += count;
  }
}

void File::SetSize(int64_t size) {
  CheckNotInherited();
  const int64_t old_size = Size();
  if (size < old_size) Checked([&] { return ftruncate(descriptor_, size); });
  if (size <= old_size) return;
  CheckSizeLimit(size);
  if (const int code = Allocate(descriptor_, old_size, size)) {
    // A full disk may have granted a part.
    std::ignore = ftruncate(descriptor_, old_size);
    RaiseOSError(code);
  }
}

void File::FillHoles() {
  const struct stat status = StatusOf(descriptor_);
  // Compares allocated space with the size: a file of 1048576 bytes with 1024 blocks of 512 holds
  // only 524288, so it has holes.
  if (status.st_blocks * S_BLKSIZE >= status.st_size) return;
  CheckSizeLimit(status.st_size);
  // Allocation fills the holes with zeros and leaves existing data as it is.
  if (const int code = Allocate(descriptor_, 0, status.st_size)) RaiseOSError(code);
}

FileView::FileView(const File& file, int64_t offset, size_t size, bool writable) {
  const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  // The offset must be a multiple of the page size, and a size of 0 fails. The mapping stays valid
  // after the file is closed.
  void* address = mmap(nullptr, size, protection, MAP_SHARED, file.descriptor_, offset);
  if (address == MAP_FAILED) RaiseOSError(errno);
  bytes_ = {static_cast<std::byte*>(address), size};
  // Where the system takes this advice, a growing file costs one fault a view, not one a page.
  if (writable) madvise(address, size, MADV_HUGEPAGE);
}

FileView::~FileView() {
  if (!bytes_.empty()) munmap(bytes_.data(), bytes_.size());
}

int32_t SystemPageSize() { return static_cast<int32_t>(sysconf(_SC_PAGESIZE)); }

bool FileExists(std::string_view name) {
  struct stat status {};
  // lstat does not follow a symbolic link, so a dangling one exists here, while FileHasContent
  // looks at its target.
  return lstat(std::string(name).c_str(), &status) == 0;
}

bool FileHasContent(std::string_view name) {
  struct stat status {};
  return stat(std::string(name).c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace rkdb
