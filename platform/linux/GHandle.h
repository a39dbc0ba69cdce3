#pragma once
// Owning handles for GLib allocations and GObjects, so every one is freed on every path.

#include <gio/gio.h>

#include <utility>

namespace platform::lnx {

template <class T, void (*Free)(T*)>
class GHandle {
 public:
  GHandle() = default;
  explicit GHandle(T* owned) : ptr_(owned) {}
  GHandle(GHandle&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GHandle& operator=(GHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }
  GHandle(const GHandle&) = delete;
  GHandle& operator=(const GHandle&) = delete;
  ~GHandle() { reset(); }

  void reset(T* owned = nullptr) {
    if (T* old = std::exchange(ptr_, owned)) Free(old);
  }
  // Out-parameter for GLib calls that hand over an owned result.
  T** out() {
    reset();
    return &ptr_;
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

template <class T>
void unrefObject(T* object) {
  g_object_unref(object);
}
inline void freeChars(gchar* text) { g_free(text); }

using VariantHandle = GHandle<GVariant, g_variant_unref>;
using ErrorHandle = GHandle<GError, g_error_free>;
using CharsHandle = GHandle<gchar, freeChars>;
template <class T>
using ObjectHandle = GHandle<T, unrefObject<T>>;

}  // namespace platform::lnx
