#include "database/data/tree_release.h"

#include <utility>

namespace rkdb {
namespace {

// The children that the outermost ending node on this thread has yet to release; null when none
// is ending.
thread_local std::vector<Ref<IRkDBDataObject>>* waiting = nullptr;

}  // namespace

void ReleaseChildren(std::vector<Ref<IRkDBDataObject>>& children) noexcept {
  if (waiting) {
    for (Ref<IRkDBDataObject>& child : children) {
      try {
        waiting->push_back(std::move(child));
      } catch (...) {
        child = nullptr;  // without room to wait it ends here, on the stack
      }
    }
    children.clear();
    return;
  }
  std::vector<Ref<IRkDBDataObject>> own = std::move(children);
  waiting = &own;
  while (!own.empty()) {
    const Ref<IRkDBDataObject> next = std::move(own.back());
    own.pop_back();
  }
  waiting = nullptr;
}

}  // namespace rkdb
