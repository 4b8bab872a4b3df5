#include "framework/owned.h"

#include <gtest/gtest.h>

using quorix_lib::framework::add_ref;
using quorix_lib::framework::Owned;
using quorix_lib::framework::Referenced;

namespace {

// A second reference is a GObject's alone: for a type released some other way, g_object_ref would read
// its memory as an object's, so such a use must not compile.
static_assert(Referenced<GObject>);
static_assert(!Referenced<GBytes>);
static_assert(!Referenced<GUri>);
static_assert(!Referenced<GError>);
static_assert(!Referenced<char>);

TEST(Owned, AddedReferenceKeepsTheObjectUntilEveryOwnerLetsGo) {
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    gpointer watch = object;
    g_object_add_weak_pointer(object, &watch);
    {
        Owned<GObject> first(object);
        Owned<GObject> second = add_ref(object);
        first.reset();
        EXPECT_NE(watch, nullptr) << "the added reference went with the first owner";
        Owned<GObject> moved = std::move(second);
        EXPECT_EQ(second.get(), nullptr);
        EXPECT_EQ(moved.get(), object);
    }
    EXPECT_EQ(watch, nullptr) << "the object outlived its last owner";
}

TEST(Owned, AddingAReferenceToNothingHoldsNothing) { EXPECT_FALSE(add_ref<GObject>(nullptr)); }

} // namespace
