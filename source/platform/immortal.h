#pragma once

namespace rkdb {

// Process-wide state that is ready before any code runs and is never destroyed. A host's global
// may release its database after our static destructors would have run, so the library has none:
// the unload steps empty what needs emptying.
//
//   constinit Immortal<Ref<IRkPacketStorage>> temporary_storage;
template <class T>
class Immortal {
 public:
  constexpr Immortal() : value_() {}
  ~Immortal() {}

  T& operator*() { return value_; }
  T* operator->() { return &value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace rkdb
