// The levels that a walk of a tree is within. The first few lie in the object itself, so a shallow
// tree costs no heap, and the rest on the heap, so a deep one costs no machine stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace rkdb {

template <class Level, size_t kNear = 4>
class LevelStack {
 public:
  LevelStack() = default;
  LevelStack(const LevelStack&) = delete;
  LevelStack& operator=(const LevelStack&) = delete;
  ~LevelStack() {
    for (size_t i = std::min(depth_, kNear); i > 0;) std::destroy_at(&near_[--i].level);
  }

  bool empty() const { return depth_ == 0; }

  void push(Level level) {
    if (depth_ < kNear) {
      std::construct_at(&near_[depth_].level, std::move(level));
    } else {
      far_.push_back(std::move(level));
    }
    ++depth_;
  }

  // Takes the top level off.
  Level pop() {
    --depth_;
    if (depth_ < kNear) {
      Level level = std::move(near_[depth_].level);
      std::destroy_at(&near_[depth_].level);
      return level;
    }
    Level level = std::move(far_.back());
    far_.pop_back();
    return level;
  }

 private:
  // Made by `push` and ended by `pop`: only the first `min(depth_, kNear)` hold a level.
  union Slot {
    Slot() {}
    ~Slot() {}
    Level level;
  };

  Slot near_[kNear];
  std::vector<Level> far_;  // those below the first `kNear`
  size_t depth_ = 0;
};

}  // namespace rkdb
