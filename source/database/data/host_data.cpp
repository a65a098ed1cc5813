#include "database/data/host_data.h"

#include <utility>

#include "database/data/level_stack.h"
#include "platform/cast.h"

namespace rkdb {
namespace {

void CopyValue(IRkDBValue& source, IRkDBValue& target) { target.SetValue(source.GetValue()); }

template <class Node>
Ref<Node> Checked(Ref<Node> node) {
  Present(node);
  return node;
}

// Copies a tree through the interfaces of both sides, one node after another: the levels above
// the one being copied wait on the heap, not on the machine stack.
class TreeCopy {
 public:
  static void Groups(IRkDBGroup& source, IRkDBGroup& target, const RkPersistStructInfo& schema) {
    TreeCopy copy;
    copy.level_ = GroupLevel(Ref(&source), Ref(&target), schema);
    copy.Run();
  }

  // `element_schema` is null when the elements are values.
  static void Arrays(IRkDBArray& source, IRkDBArray& target,
                     const RkPersistStructInfo* element_schema) {
    TreeCopy copy;
    copy.level_ = ArrayLevel(Ref(&source), Ref(&target), element_schema);
    copy.Run();
  }

 private:
  // A group, or an array of groups, of both sides.
  struct Level {
    Ref<IRkDBGroup> source;  // null in an array
    Ref<IRkDBGroup> target;
    Ref<IRkDBArray> source_array;  // null in a group
    Ref<IRkDBArray> target_array;
    const RkPersistStructInfo* schema;  // of the group, or of the elements
    int32_t next;
    int32_t count;
  };

  static Level GroupLevel(Ref<IRkDBGroup> source, Ref<IRkDBGroup> target,
                          const RkPersistStructInfo& schema) {
    const auto count = static_cast<int32_t>(schema.Fields().size());
    return {std::move(source), std::move(target), nullptr, nullptr, &schema, 0, count};
  }

  void Run() {
    while (true) {
      if (level_.next == level_.count) {
        if (above_.empty()) return;
        level_ = above_.pop();
      } else if (level_.source_array) {
        const int32_t i = level_.next++;
        Descend(GroupLevel(Checked(level_.source_array->GetGroupItem(i)),
                           Checked(level_.target_array->GetGroupItem(i)), *level_.schema));
      } else {
        CopyField(level_.next++);
      }
    }
  }

  void CopyField(int32_t i) {
    IRkDBGroup& source = *level_.source;
    IRkDBGroup& target = *level_.target;
    const auto& [info, nested] = level_.schema->Fields()[i];
    if (info.IsArray) {
      Level array = ArrayLevel(Checked(source.GetArrayItem(i)), Checked(target.GetArrayItem(i)),
                               nested.Get());
      if (array.count != 0) Descend(std::move(array));
    } else if (nested && nested->HasValuesOnly()) {
      // Copied at once, with no level of its own.
      CopyValues(Present(source.GetGroupItem(i)), Present(target.GetGroupItem(i)), *nested);
    } else if (nested) {
      Descend(
          GroupLevel(Checked(source.GetGroupItem(i)), Checked(target.GetGroupItem(i)), *nested));
    } else {
      CopyValue(Present(source.GetValueItem(i)), Present(target.GetValueItem(i)));
    }
  }

  static void CopyValues(IRkDBGroup& source, IRkDBGroup& target,
                         const RkPersistStructInfo& schema) {
    for (int32_t i = 0; i < static_cast<int32_t>(schema.Fields().size()); ++i) {
      CopyValue(Present(source.GetValueItem(i)), Present(target.GetValueItem(i)));
    }
  }

  void Descend(Level level) {
    above_.push(std::move(level_));
    level_ = std::move(level);
  }

  // An array of values is copied at once, and its level has nothing left.
  static Level ArrayLevel(Ref<IRkDBArray> source, Ref<IRkDBArray> target,
                          const RkPersistStructInfo* element_schema) {
    const int32_t count = source->GetCount();
    target->SetCount(count);
    if (element_schema) {
      return {nullptr, nullptr, std::move(source), std::move(target), element_schema, 0, count};
    }
    for (int32_t i = 0; i < count; ++i) {
      CopyValue(Present(source->GetValueItem(i)), Present(target->GetValueItem(i)));
    }
    return {};
  }

  Level level_{};
  LevelStack<Level> above_;  // empty at the level where the copy started
};

}  // namespace

Ref<RkDBValueImpl> OwnValue(const Ref<IRkDBValue>& value) {
  if (auto* own = TryInstanceAs<RkDBValueImpl>(Present(value))) return Ref(own);
  auto copy = MakeRef<RkDBValueImpl>(value->GetValueType());
  CopyValue(*value, *copy);
  return copy;
}

Ref<RkDBArrayImpl> OwnArray(const Ref<IRkDBArray>& array) {
  if (auto* own = TryInstanceAs<RkDBArrayImpl>(Present(array))) return Ref(own);
  auto copy = MakeRef<RkDBArrayImpl>(array->GetFieldInfo());
  TreeCopy::Arrays(*array, *copy, copy->ElementSchema());
  return copy;
}

Ref<RkDBGroupImpl> OwnGroup(const Ref<IRkDBGroup>& group) {
  if (auto* own = TryInstanceAs<RkDBGroupImpl>(Present(group))) return Ref(own);
  auto copy = MakeRef<RkDBGroupImpl>(group->GetStructInfo());
  CopyGroup(*group, *copy, copy->Schema());
  return copy;
}

void CopyGroup(IRkDBGroup& source, IRkDBGroup& target, const RkPersistStructInfo& schema) {
  TreeCopy::Groups(source, target, schema);
}

}  // namespace rkdb
