#pragma once
// Reference-counted platform objects and the one owning handle for them.
// Everything here runs on the main thread, so counts are plain integers.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// Whether the caller runs on the main thread: the process's initial thread.
bool isMainThread();

// Debug builds stop at a reference count, name or service touched from another thread.
inline void checkMainThread() { assert(isMainThread() && "main thread only"); }

// What kind of object a value is; the toolkit never guesses a kind from a shape.
enum class TypeID : std::uint8_t {
  String,
  Number,
  Boolean,
  Array,
  Dictionary,
  Date,
  Data,
  URL,
  AXValue,
  Element,
  Observer,
  RunLoopSource,
  Event,
  SharedFileList,
  SharedFileListItem,
  IconRef,
  Other,
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain() const {
    checkMainThread();
    if (!immortal_) ++count_;
  }
  void release() const;
  std::uint32_t retainCount() const { return count_; }

  virtual TypeID typeID() const = 0;
  // The object's own description text (a text gives itself, a number its decimal form).
  virtual std::string description() const;
  // General equality (isEqual:); identity unless a value class says otherwise.
  virtual bool isEqual(const Object& other) const { return this == &other; }

  // Objects alive now, immortal constants excluded: tests compare it with a baseline.
  static std::size_t liveCount() { return live_; }

  // Turns a process-lived constant (an interned name, a boolean) into one that is never
  // counted or freed, and hands it out borrowed.
  template <class T>
  static T* immortal(T* object) {
    if (object && !object->immortal_) {
      object->immortal_ = true;
      --live_;
    }
    return object;
  }

 protected:
  Object() { ++live_; }
  virtual ~Object() = default;

 private:
  mutable std::uint32_t count_ = 1;
  bool immortal_ = false;
  static inline std::size_t live_ = 0;
};

// Owning handle. `adopt` takes over a reference the caller owns (a copy-style
// result); `retain` takes a new reference on a borrowed object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  static Ref adopt(T* owned) { return Ref(owned); }
  static Ref retain(T* borrowed) {
    if (borrowed) borrowed->retain();
    return Ref(borrowed);
  }

  Ref(const Ref& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->retain();
  }
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : ptr_(other.leak()) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) ptr_->retain();
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~Ref() { reset(); }

  void reset() {
    if (T* p = std::exchange(ptr_, nullptr)) p->release();
  }
  // Hands the reference to the caller, who then owns it.
  [[nodiscard]] T* leak() { return std::exchange(ptr_, nullptr); }
  // Out-parameter for copy-style calls: the handle must be empty (debug builds stop otherwise;
  // release builds let go of what it held) and receives an owned reference.
  [[nodiscard]] T** InitializeInto() {
    assert(!ptr_ && "InitializeInto on a handle that still holds an object");
    reset();
    return &ptr_;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }

 private:
  explicit Ref(T* p) : ptr_(p) {}
  T* ptr_ = nullptr;
};

// Creates an object; its one reference belongs to the returned handle.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// The object's type checked by its kind tag: null when `object` is not a T.
template <class T>
T* as(const Object* object) {
  return object && object->typeID() == T::kTypeID ? static_cast<T*>(const_cast<Object*>(object)) : nullptr;
}

// CFEqual: both null, or both present and equal.
bool equal(const Object* a, const Object* b);

}  // namespace platform
