#pragma once

// The one holder of a GLib reference: owns one reference to a GObject, a boxed value or a string, and lets
// go of it when it goes out of scope. Move-only: a reference has one owner at a time.
//
// A GObject of any type is released with g_object_unref; other types say how they are released with
// QUORIX_RELEASED_BY, next to their own headers' inclusion (the WebKit ones in shell_window.h). A type that
// is no GObject and was not named that way must not be held here. Only a GObject can be given a second
// reference with add_ref: for another type, g_object_ref would take its memory for an object's.

#include <glib-object.h>

#include <concepts>
#include <utility>

namespace quorix_lib::framework {

template <typename T> struct Release {
    static void release(T* object) { g_object_unref(object); }
    static T* ref(T* object) { return static_cast<T*>(g_object_ref(object)); }
};

// Such a type has no ref here: add_ref does not compile for it.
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

// The types add_ref can take a new reference of: GObjects.
template <typename T>
concept Referenced = requires(T* object) {
    { Release<T>::ref(object) } -> std::same_as<T*>;
};

// Takes a new reference to an object someone else owns.
template <Referenced T> Owned<T> add_ref(T* object) { return Owned<T>(object ? Release<T>::ref(object) : nullptr); }

} // namespace quorix_lib::framework
