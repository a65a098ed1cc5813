// The levels that a walk of a tree is within. The first few lie in the object itself, so a shallow
// tree costs no heap, and the rest on the heap, so a deep one costs no machine stack.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace rkdb {

template <class Level, size_t kNear = 4>
class LevelStack {
 public:
  bool empty() const { return depth_ == 0; }

  void push(Level level) {
    if (depth_ < kNear) {
      near_[depth_] = std::move(level);
    } else {
      far_.push_back(std::move(level));
    }
    ++depth_;
  }

  // Takes the top level off.
  Level pop() {
    --depth_;
    if (depth_ < kNear) return std::move(near_[depth_]);
    Level level = std::move(far_.back());
    far_.pop_back();
    return level;
  }

 private:
  std::array<Level, kNear> near_{};
  std::vector<Level> far_;  // those below the first `kNear`
  size_t depth_ = 0;
};

}  // namespace rkdb
