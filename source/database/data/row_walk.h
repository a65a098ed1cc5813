// A walk over the nodes of a row in the order of its bytes. The levels above the one being walked
// wait in a `LevelStack`, not on the machine stack, so a row of any depth costs a thread the same
// stack.
#pragma once

#include <cstdint>
#include "database/data/array.h"
#include "database/data/group.h"
#include "database/data/level_stack.h"
#include "database/data/value.h"

namespace rkdb {

// What a walk tells, each in the order of the row's bytes. A visitor derives from this and hides
// the members that it needs.
struct RowVisitor {
  void OpenGroup(const RkDBGroupImpl& /*group*/) {}
  void CloseGroup() {}
  // Before the child of each field.
  void Field(const RkDBGroupImpl& /*group*/, int32_t /*index*/) {}
  // The number of elements to walk: what the array holds, unless the visitor fills it.
  int32_t OpenArray(RkDBArrayImpl& array) { return array.GetCount(); }
  void CloseArray() {}
  // Before each element, which the array must then hold.
  void Element(RkDBArrayImpl& /*array*/, int32_t /*index*/) {}
  void Value(RkDBValueImpl& /*value*/) {}
};

template <class Visitor>
class RowWalk {
 public:
  static void Walk(RkDBGroupImpl& group, Visitor& visitor) {
    RowWalk walk(visitor);
    if (!group.HasBranches()) return walk.WalkValues(group);
    if (group.IsShallow()) return walk.WalkShallow(group);
    walk.EnterGroup(group);
    walk.Run();
  }

  static void Walk(RkDBArrayImpl& array, Visitor& visitor) {
    RowWalk walk(visitor);
    const int32_t count = visitor.OpenArray(array);
    if (array.ElementKind() == dkValue) return walk.WalkValues(array, count);
    walk.level_ = {nullptr, &array, 0, count};
    walk.Run();
  }

 private:
  // A group, or an array of groups, that the walk is within.
  struct Level {
    RkDBGroupImpl* group;  // null in an array
    RkDBArrayImpl* array;  // null in a group
    int32_t next;
    int32_t count;
  };

  explicit RowWalk(Visitor& visitor) : visitor_(visitor) {}

  void Run() {
    while (true) {
      if (level_.next == level_.count) {
        if (level_.array) {
          visitor_.CloseArray();
        } else {
          visitor_.CloseGroup();
        }
        if (above_.empty()) return;
        level_ = above_.pop();
      } else if (level_.array) {
        const int32_t index = level_.next++;
        visitor_.Element(*level_.array, index);
        Descend(level_.array->GroupAt(index));
      } else {
        VisitField(*level_.group, level_.next++);
      }
    }
  }

  void VisitField(RkDBGroupImpl& group, int32_t index) {
    visitor_.Field(group, index);
    switch (KindOf(group.Schema().Fields()[index].Info)) {
      case dkValue:
        return visitor_.Value(group.ValueAt(index));
      case dkArray:
        return VisitArray(group.ArrayAt(index));
      case dkGroup:
        return Descend(group.GroupAt(index));
    }
  }

  void VisitArray(RkDBArrayImpl& array) {
    const int32_t count = visitor_.OpenArray(array);
    if (array.ElementKind() == dkValue) return WalkValues(array, count);
    above_.push(level_);
    level_ = {nullptr, &array, 0, count};
  }

  void WalkValues(RkDBArrayImpl& array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      visitor_.Element(array, i);
      visitor_.Value(array.ValueAt(i));
    }
    visitor_.CloseArray();
  }

  // A group of values only is walked at once, and needs no level of its own.
  void WalkValues(RkDBGroupImpl& group) {
    visitor_.OpenGroup(group);
    const auto count = static_cast<int32_t>(group.Schema().Fields().size());
    for (int32_t i = 0; i < count; ++i) {
      visitor_.Field(group, i);
      visitor_.Value(group.ValueAt(i));
    }
    visitor_.CloseGroup();
  }

  // A shallow group is walked at once, a few frames deep, and needs no level of its own.
  void WalkShallow(RkDBGroupImpl& group) {
    visitor_.OpenGroup(group);
    const auto fields = group.Schema().Fields();
    for (int32_t i = 0; i < static_cast<int32_t>(fields.size()); ++i) {
      visitor_.Field(group, i);
      switch (KindOf(fields[i].Info)) {
        case dkValue:
          visitor_.Value(group.ValueAt(i));
          break;
        case dkArray:  // of values, or of groups of values
          WalkShallowArray(group.ArrayAt(i));
          break;
        case dkGroup:  // of values
          WalkValues(group.GroupAt(i));
          break;
      }
    }
    visitor_.CloseGroup();
  }

  void WalkShallowArray(RkDBArrayImpl& array) {
    const int32_t count = visitor_.OpenArray(array);
    if (array.ElementKind() == dkValue) return WalkValues(array, count);
    for (int32_t i = 0; i < count; ++i) {
      visitor_.Element(array, i);
      WalkValues(array.GroupAt(i));
    }
    visitor_.CloseArray();
  }

  void Descend(RkDBGroupImpl& group) {
    if (!group.HasBranches()) return WalkValues(group);
    if (group.IsShallow()) return WalkShallow(group);
    above_.push(level_);
    EnterGroup(group);
  }

  void EnterGroup(RkDBGroupImpl& group) {
    visitor_.OpenGroup(group);
    level_ = {&group, nullptr, 0, static_cast<int32_t>(group.Schema().Fields().size())};
  }

  Visitor& visitor_;
  Level level_{};
  LevelStack<Level> above_;  // empty at the level where the walk started
};

// Walks `node`, a group or an array, with `visitor`.
template <class Node, class Visitor>
void WalkRow(Node& node, Visitor& visitor) {
  RowWalk<Visitor>::Walk(node, visitor);
}

}  // namespace rkdb
