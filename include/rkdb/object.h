// Counted objects: the base of every interface, and the base of every class that implements one.
#pragma once

#include <rkdb/guid.h>
#include <rkdb/ref.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace rkdb {

class RkObject;

// Reference counting. `Ref` calls `AddRef` and `Release`; nobody else needs to.
class IInterface {
 public:
  // The object's interface with that identifier, uncounted; null when it has none.
  virtual void* QueryInterface(const Guid& id) = 0;
  virtual void AddRef() noexcept = 0;
  virtual void Release() noexcept = 0;

 protected:
  ~IInterface() = default;
};

// The base of the library's interfaces, each of which leads back to its object.
class IRkInterface : public virtual IInterface {
 public:
  // The object behind the interface: the same for all its interfaces, and never null.
  virtual RkObject* GetInstance() = 0;
};

// The common base of the database interfaces.
class IRkDBInterface : public virtual IRkInterface {};

// An object on the shared heap that is made by `MakeRef` and destroyed with its last reference.
// References may be taken and dropped on any thread.
class CountedObject : public virtual IInterface {
 public:
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  void* QueryInterface(const Guid& /*id*/) override { return nullptr; }
  void AddRef() noexcept override;
  void Release() noexcept override;

  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

 protected:
  CountedObject() = default;
  virtual ~CountedObject() = default;

  // Runs once the whole object is constructed, so it may call virtual functions. When it raises,
  // the object is destroyed without `BeforeDestruction`.
  virtual void AfterConstruction() {}

  // Runs at the last release, while the object is still whole.
  virtual void BeforeDestruction() noexcept {}

 private:
  template <class T, class... Args>
  friend Ref<T> MakeRef(Args&&... args);

  void FinishConstruction();

  std::atomic<int32_t> references_{1};
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  static_cast<CountedObject*>(object)->FinishConstruction();
  return Ref<T>::Adopt(object);
}

// A counted object that implements interfaces of the library: each of them gives back this one.
class RkObject : public CountedObject, public virtual IRkInterface {
 public:
  RkObject* GetInstance() override { return this; }
};

// What a host derives from to write a logger, listener, callback or compressor:
//
//   class Printer : public Implements<IRkLogger> {
//     void Log(TRkLogLevel, std::string_view text) override { std::cout << text << '\n'; }
//   };
//   Ref<IRkLogger> logger = MakeRef<Printer>();
template <class... Interfaces>
class Implements : public RkObject, public Interfaces... {};

}  // namespace rkdb
