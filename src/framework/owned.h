#pragma once

// The one holder of a GLib reference: owns one reference to a GObject, a boxed value or a string, and lets
// go of it when it goes out of scope. Move-only: a reference has one owner at a time.
//
// A GObject of any type is released with g_object_unref; other types say how they are released with
// QUORIX_RELEASED_BY, next to their own headers' inclusion (the WebKit ones in shell_window.h). A type that
// is no GObject and was not named that way must not be held here.

#include <glib-object.h>

#include <utility>

namespace quorix_lib::framework {

template <typename T> struct Release {
    static void release(T* object) { g_object_unref(object); }
};

#define QUORIX_RELEASED_BY(Type, function)                                                                             \
    template <> struct Release<Type> {                                                                                 \
        static void release(Type* object) { function(object); }                                                        \
    }

QUORIX_RELEASED_BY(char, g_free);
QUORIX_RELEASED_BY(GError, g_error_free);
QUORIX_RELEASED_BY(GBytes, g_bytes_unref);
QUORIX_RELEASED_BY(GUri, g_uri_unref);
QUORIX_RELEASED_BY(GList, g_list_free);

template <typename T> class Owned {
  public:
    Owned() = default;
    // Takes over one reference the caller holds (a new object, or one a call handed over); nullptr holds none.
    explicit Owned(T* object) : object_(object) {}
    Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Gives the reference up to a caller that releases it.
    T* release() { return std::exchange(object_, nullptr); }
    void reset(T* object = nullptr) {
        if (T* old = std::exchange(object_, object)) Release<T>::release(old);
    }
    // For a call that hands a reference out through a pointer (a GError**, say): whatever was held goes first.
    T** out() {
        reset();
        return &object_;
    }

  private:
    T* object_ = nullptr;
};

// Takes a new reference to an object someone else owns.
template <typename T> Owned<T> add_ref(T* object) {
    return Owned<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

} // namespace quorix_lib::framework
