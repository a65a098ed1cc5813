// A tree of schemas as a whole. Each nested schema is an object of its own, which a persist action
// would reach from within the action on the schema above it: frames of machine stack for each
// level. Here the outermost schema of a tree acts for all of them, one after another.

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "database/data/schema.h"
#include "frame/errors.h"

namespace rkdb {
namespace {

// Calls `visit` with each schema below `root` that `enter` admits, those below a schema before it,
// and otherwise in the order of the fields. Nothing below a schema that `enter` refuses is visited.
template <class Enter, class Visit>
void ForEachNestedBottomUp(RkPersistStructInfo& root, Enter enter, Visit visit) {
  struct Level {
    RkPersistStructInfo* schema;
    size_t next_field;
  };
  std::vector<Level> path{{&root, 0}};
  while (!path.empty()) {
    Level& level = path.back();
    const auto fields = level.schema->Fields();
    if (level.next_field < fields.size()) {
      RkPersistStructInfo* nested = fields[level.next_field++].SubStruct.Get();
      if (nested && enter(*nested)) path.push_back({nested, 0});
      continue;
    }
    RkPersistStructInfo& done = *level.schema;
    path.pop_back();
    if (!path.empty()) visit(done);
  }
}

// Makes `object` the one of class `T` that serves this thread, until the guard ends and gives the
// place back to the one before it: a tree of its own within another's action leaves the other's
// intact. A guard is the last member of its object, so it ends before the rest of the object.
template <class T>
class CurrentOnThread {
 public:
  explicit CurrentOnThread(T& object) : previous_(std::exchange(current_, &object)) {}
  CurrentOnThread(const CurrentOnThread&) = delete;
  CurrentOnThread& operator=(const CurrentOnThread&) = delete;
  ~CurrentOnThread() { current_ = previous_; }

  static T* Current() { return current_; }

 private:
  static inline thread_local T* current_ = nullptr;
  T* previous_;
};

}  // namespace

// While the outermost schema of a tree loads, each nested one that the load makes waits here with
// its ID, and the outermost loads them at the end of its own load. Each loads in the order in
// which it would have nested, and at the level of the outermost's children, so the depth of
// stored objects no longer counts these levels: the schema counts them itself.
class RkPersistStructInfo::NestedLoads {
 public:
  explicit NestedLoads(const RkPersistStructInfo& root) : root_(root) {}

  static NestedLoads* Current() { return CurrentOnThread<NestedLoads>::Current(); }

  // Takes a stored schema that the load of a tree has made; false when no tree is loading.
  static bool Defer(RkPersistStructInfo& schema, int32_t id) {
    NestedLoads* loads = Current();
    if (!loads || id == 0) return false;
    const int level = loads->level_ + 1;
    RaiseIf(level > kMaxPersistNesting, "Stored objects are nested too deeply");
    loads->waiting_.push_back({&schema, id, level});
    return true;
  }

  // Loads all that waits, when `schema` is the outermost.
  static void LoadWaiting(const RkPersistStructInfo& schema) {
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

 private:
  struct Waiting {
    RkPersistStructInfo* schema;  // held by the schema above it, which has loaded
    int32_t id;
    int level;  // below the outermost
  };

  const RkPersistStructInfo& root_;
  std::vector<Waiting> waiting_;
  int level_ = 0;  // of the schema that is loading
  const CurrentOnThread<NestedLoads> current_{*this};
};

// The copies of the schemas below the outermost, made from the deepest up, so that the copy of each
// finds those of its nested schemas made.
class RkPersistStructInfo::NestedCopies {
 public:
  static NestedCopies* Current() { return CurrentOnThread<NestedCopies>::Current(); }

  // 0 when `schema` has no copy yet.
  int32_t CopyOf(const RkPersistStructInfo& schema) const {
    const auto found = ids_.find(&schema);
    return found == ids_.end() ? 0 : found->second;
  }

  void Add(const RkPersistStructInfo& schema, int32_t id) { ids_.emplace(&schema, id); }

 private:
  std::map<const RkPersistStructInfo*, int32_t> ids_;
  const CurrentOnThread<NestedCopies> current_{*this};
};

// The last release of the outermost schema lets go of those below it one at a time: each that it
// ends hands its own nested schemas over to the next round.
class RkPersistStructInfo::NestedReleases {
 public:
  static NestedReleases* Current() { return CurrentOnThread<NestedReleases>::Current(); }

  void Add(Ref<RkPersistStructInfo> schema) { waiting_.push_back(std::move(schema)); }

  void ReleaseAll() {
    while (!waiting_.empty()) {
      const Ref<RkPersistStructInfo> next = std::move(waiting_.back());
      waiting_.pop_back();
    }
  }

 private:
  // Those that a failure left here go when the guard has ended, each then a tree of its own.
  std::vector<Ref<RkPersistStructInfo>> waiting_;
  const CurrentOnThread<NestedReleases> current_{*this};
};

void RkPersistStructInfo::DoLoad(int32_t id) {
  if (NestedLoads::Defer(*this, id)) return;
  NestedLoads loads(*this);
  RkPersistObjectByAction::DoLoad(id);
}

void RkPersistStructInfo::LoadWaiting() const { NestedLoads::LoadWaiting(*this); }

void RkPersistStructInfo::DoSave(int32_t& id) {
  // Those with changes from the deepest up: the save of each then finds those below it saved.
  ForEachNestedBottomUp(
      *this, [](RkPersistStructInfo& nested) { return nested.IsModified(); },
      [](RkPersistStructInfo& nested) { nested.Save(); });
  RkPersistObjectByAction::DoSave(id);
}

void RkPersistStructInfo::DoDelete(int32_t id) {
  // From the deepest up: the deletion of each then finds those below it erased, and leaves them.
  ForEachNestedBottomUp(
      *this, [](RkPersistStructInfo& nested) { return nested.State() != osErased; },
      [](RkPersistStructInfo& nested) { nested.Erase(); });
  RkPersistObjectByAction::DoDelete(id);
}

int32_t RkPersistStructInfo::StoreInstanceTo(const Ref<IRkPacketStorage>& target) {
  if (const NestedCopies* copies = NestedCopies::Current()) {
    if (const int32_t id = copies->CopyOf(*this)) return id;
    return RkPersistObjectByAction::StoreInstanceTo(target);
  }
  NestedCopies copies;
  ForEachNestedBottomUp(
      *this, [](const RkPersistStructInfo& /*nested*/) { return true; },
      [&](RkPersistStructInfo& nested) {
        copies.Add(nested, nested.RkPersistObjectByAction::StoreInstanceTo(target));
      });
  return RkPersistObjectByAction::StoreInstanceTo(target);
}

void RkPersistStructInfo::DoRelease() {
  NestedReleases* outer = NestedReleases::Current();
  std::optional<NestedReleases> own;
  NestedReleases& releases = outer ? *outer : own.emplace();
  for (RkDBFieldInfoInternal& field : fields_) {
    if (!field.SubStruct) continue;
    field.Info.StructInfo = nullptr;
    releases.Add(std::move(field.SubStruct));
  }
  RkPersistObjectByAction::DoRelease();
  if (own) own->ReleaseAll();
}

}  // namespace rkdb
