/*
 * Checks reference counts beside a tally of live objects, raised on construction and lowered on
 * destruction, so a leak or early deletion shows.
 */
#include "felt/base/Ref.h"

#include <gtest/gtest.h>

namespace {
struct Counted : felt::Ref {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    bool init() { return true; }
    int* alive_;
};
}  // namespace

TEST(Ref, AutoreleasePoolAndRefPtr) {
    int alive = 0;
    auto* object = felt::createAutoreleased(new Counted(&alive));
    {
        felt::RefPtr<Counted> held(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        // Drops the pool's reference, so the count goes from 2 to 1.
        felt::AutoreleasePool::shared().drain();
        EXPECT_EQ(alive, 1);
        held.reset(object);  // resetting to the held object keeps it
        EXPECT_EQ(object->getReferenceCount(), 1u);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Ref, AssignRetainedFollowsTheSetterRule) {
    int alive = 0;
    Counted* field = nullptr;
    auto* a = new Counted(&alive);
    felt::assignRetained(field, a);
    // Repeating the assignment keeps the count at 2: one from new, one from field.
    felt::assignRetained(field, a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
    // The field now holds the last reference, so assigning null destroys the object.
    felt::assignRetained(field, static_cast<Counted*>(nullptr));
    EXPECT_EQ(alive, 0);
}
