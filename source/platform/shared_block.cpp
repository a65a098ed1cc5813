/*
 * Shares memory between modules of one process through a named memory file. The process's own
 * descriptor table serves as the registry: `OpenSharedBlock` searches it for the name and creates
 * the file only when the search finds nothing. A `SharedBlockView` then maps the bytes.
 */
#include "platform/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/process.h"
#include "platform/text.h"

namespace rkdb {
namespace {

namespace fs = std::filesystem;

// A descriptor that came through exec cannot have this flag, so its block is not this process's.
bool IsCloseOnExec(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

std::optional<int> FindOwnMemoryFile(std::string_view name) {
  // The form in which Linux shows a memory file's link: the name "abc" appears as "/memfd:abc
  // (deleted)".
  const std::string wanted = "/memfd:" + std::string(name) + " (deleted)";
  std::error_code error;
  for (fs::directory_iterator entry("/proc/self/fd", error), end; entry != end;
       entry.increment(error)) {
    // A descriptor closed since it was listed gives an empty path here, which matches nothing.
    if (fs::read_symlink(entry->path(), error).native() != wanted) continue;
    const std::optional<int> descriptor = ParseInt32(entry->path().filename().native());
    if (descriptor && IsCloseOnExec(*descriptor)) return descriptor;
  }
  return std::nullopt;
}

}  // namespace

SharedBlock OpenSharedBlock(std::string_view name, size_t size) {
  if (const std::optional<int> found = FindOwnMemoryFile(name)) {
    // The duplicate is the caller's own, so closing it leaves the other module's handle open.
    // `size` plays no part: the block keeps the size its maker gave it.
    return {.handle = AvoidStandardStreams(fcntl(*found, F_DUPFD_CLOEXEC, 0)), .existed = true};
  }
  SharedBlock block{.handle =
                        AvoidStandardStreams(memfd_create(std::string(name).c_str(), MFD_CLOEXEC))};
  // A new memory file is empty; growing it supplies the zeros. On failure the caller gets a
  // negative handle.
  if (block.handle >= 0 && ftruncate(block.handle, static_cast<off_t>(size)) != 0) {
    CloseSharedBlock(block);
  }
  return block;
}

void CloseSharedBlock(SharedBlock& block) {
  // Resetting the handle makes a second close do nothing.
  if (block.handle >= 0) close(std::exchange(block.handle, -1));
}

SharedBlockView::SharedBlockView(const SharedBlock& block, size_t size) {
  // A negative handle or a size of zero makes this fail, and the view stays empty. The mapping
  // outlasts the handle.
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, block.handle, 0);
  if (address != MAP_FAILED) bytes_ = {static_cast<std::byte*>(address), size};
}

SharedBlockView::~SharedBlockView() {
  if (!bytes_.empty()) munmap(bytes_.data(), bytes_.size());
}

}  // namespace rkdb
