// The helpers with which the outermost schema of a tree acts for all the schemas below it. Each
// nested schema is an object of its own, which a persist action would reach from within the action
// on the schema above it: frames of machine stack for each level. With these, the outermost loads,
// saves, copies, deletes, releases and streams them one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "database/data/schema.h"
#include "storage/objects/stream_action.h"

namespace rkdb {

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

// While the outermost schema of a tree loads, each nested one that the load makes waits here with
// its ID, and the outermost loads them at the end of its own load. Each loads in the order in
// which it would have nested, and at the level of the outermost's children, so the depth of
// stored objects no longer counts these levels: the schema counts them itself.
class RkPersistStructInfo::NestedLoads {
 public:
  explicit NestedLoads(const RkPersistStructInfo& root) : root_(root) {}

  static NestedLoads* Current() { return CurrentOnThread<NestedLoads>::Current(); }

  // Takes a stored schema that the load of a tree has made; false when no tree is loading.
  static bool Defer(RkPersistStructInfo& schema, int32_t id);

  // Loads all that waits, when `schema` is the outermost.
  static void LoadWaiting(const RkPersistStructInfo& schema);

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

  void ReleaseAll();

 private:
  // Those that a failure left here go when the guard has ended, each then a tree of its own.
  std::vector<Ref<RkPersistStructInfo>> waiting_;
  const CurrentOnThread<NestedReleases> current_{*this};
};

// A stream holds each nested schema inline, after the members of the field that holds it, and the
// rest of the schema above after that. The outermost writes or reads them all, keeping the schemas
// that wait for the rest of their fields on the heap; the action still counts their depth.
class RkPersistStructInfo::NestedStream {
 public:
  static void Run(RkPersistStructInfo& root, RkPersistAction_to_stream& action);

 private:
  struct Level {
    RkPersistStructInfo* schema;
    size_t next_field;
    size_t field_count;  // as written or read
  };
};

}  // namespace rkdb
