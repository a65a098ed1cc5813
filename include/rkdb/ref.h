#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace rkdb {

// The owning pointer to a counted object: the object lives while any `Ref` holds it.
template <class T>
class Ref {
 public:
  constexpr Ref() noexcept = default;
  constexpr Ref(std::nullptr_t) noexcept {}

  // Takes one more reference to an object that is already owned.
  explicit Ref(T* object) noexcept : object_(object) {
    if (object_) object_->AddRef();
  }

  Ref(const Ref& other) noexcept : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) noexcept : Ref(other.Get()) {}

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  ~Ref() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }

  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that has already been counted.
  static Ref Adopt(T* object) noexcept {
    Ref ref;
    ref.object_ = object;
    return ref;
  }

  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.object_ == b.object_; }

 private:
  template <class U>
  friend class Ref;

  T* object_ = nullptr;
};

}  // namespace rkdb
