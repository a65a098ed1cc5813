#include "database/data/schema_tree.h"

#include <algorithm>

#include "database/data/level_stack.h"
#include "frame/errors.h"

namespace rkdb {

bool RkPersistStructInfo::NestedLoads::Defer(RkPersistStructInfo& schema, int32_t id) {
  NestedLoads* loads = Current();
  if (!loads || id == 0) return false;
  const int level = loads->level_ + 1;
  RaiseIf(level > kMaxPersistNesting, "Stored objects are nested too deeply");
  loads->waiting_.push_back({&schema, id, level});
  return true;
}

void RkPersistStructInfo::NestedLoads::LoadWaiting(const RkPersistStructInfo& schema) {
  NestedLoads* loads = Current();
  if (!loads || &loads->root_ != &schema) return;
  std::vector<Waiting>& waiting = loads->waiting_;
  // The children of one schema wait in reverse, so that the first of them loads next.
  std::reverse(waiting.begin(), waiting.end());
  while (!waiting.empty()) {
    const Waiting next = waiting.back();
    waiting.pop_back();
    const auto before = static_cast<ptrdiff_t>(waiting.size());
    loads->level_ = next.level;
    next.schema->RkPersistObjectByAction::DoLoad(next.id);
    std::reverse(waiting.begin() + before, waiting.end());
  }
}

void RkPersistStructInfo::NestedReleases::ReleaseAll() {
  while (!waiting_.empty()) {
    const Ref<RkPersistStructInfo> next = std::move(waiting_.back());
    waiting_.pop_back();
  }
}

void RkPersistStructInfo::NestedStream::Run(RkPersistStructInfo& root,
                                            RkPersistAction_to_stream& action) {
  Level level{&root, 0, root.PersistHead(action)};
  LevelStack<Level> above;  // empty at the outermost
  while (true) {
    if (level.next_field < level.field_count) {
      RkDBFieldInfoInternal& field = level.schema->FieldToPersist(level.next_field++);
      if (!PersistFieldHead(action, field)) continue;
      action.EnterChild(field.SubStruct);
      field.Info.StructInfo = field.SubStruct;
      above.push(level);
      level = {field.SubStruct.Get(), 0, field.SubStruct->PersistHead(action)};
    } else if (above.empty()) {
      return;
    } else {
      action.LeaveChild();
      level = above.pop();
    }
  }
}

}  // namespace rkdb
