// From an interface back to the class that implements it.
#pragma once

#include <rkdb/exceptions.h>
#include <rkdb/object.h>

#include <type_traits>
#include <typeinfo>

namespace rkdb {

// The object as a `T`; null when it is of another class. Cheap when `T` is final.
template <class T>
T* TryInstanceAs(IRkInterface& object) {
  RkObject* instance = object.GetInstance();
  if constexpr (std::is_final_v<T>) {
    return typeid(*instance) == typeid(T) ? static_cast<T*>(instance) : nullptr;
  } else {
    return dynamic_cast<T*>(instance);
  }
}

// The object as a `T`. Raises `InvalidCastError` when it is of another class.
template <class T>
T& InstanceAs(IRkInterface& object) {
  T* instance = TryInstanceAs<T>(object);
  if (!instance) throw InvalidCastError();
  return *instance;
}

// The same for a reference from outside; a null one is of no class.
template <class T, class Interface>
T& InstanceAs(const Ref<Interface>& object) {
  if (!object) throw InvalidCastError();
  return InstanceAs<T>(*object);
}

}  // namespace rkdb
