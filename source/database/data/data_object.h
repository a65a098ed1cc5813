#pragma once

#include <rkdb/data_objects.h>

#include <type_traits>

#include "frame/errors.h"

namespace rkdb {

// A node of a row, of the kind `kKind`: the cast to `Interface` succeeds and the other two raise.
template <class Interface, RkDBDataKind kKind>
class RkDBDataObject : public Implements<Interface> {
 public:
  RkDBDataKind GetKind() final { return kKind; }
  Ref<IRkDBValue> AsValue() final { return As<IRkDBValue>(); }
  Ref<IRkDBGroup> AsGroup() final { return As<IRkDBGroup>(); }
  Ref<IRkDBArray> AsArray() final { return As<IRkDBArray>(); }

 protected:
  // For the getters that ask for a child of one kind.
  static void CheckKind(RkDBDataKind actual, RkDBDataKind wanted) {
    RaiseIf(actual != wanted, "Invalid operation");
  }

 private:
  template <class Wanted>
  Ref<Wanted> As() {
    if constexpr (std::is_same_v<Wanted, Interface>) {
      return Ref<Wanted>(this);
    } else {
      RaiseMsg("RkDBDataObject: invalid cast");
    }
  }
};

}  // namespace rkdb
