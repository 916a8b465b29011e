#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace eng {
namespace {

class Thing : public Component {};

TEST(RefTest, ReadsAbsentOnceItsTargetIsDestroyedAndNeverDangles) {
    Engine engine;
    SceneObject& o = SceneObject::create("o");
    Thing& t = o.addComponent<Thing>();
    Ref<SceneObject> objectRef = &o;
    Ref<Thing> thingRef = &t;
    Ref<Component> baseRef = thingRef;
    EXPECT_TRUE(objectRef && thingRef && baseRef);
    destroy(&o);
    EXPECT_TRUE(objectRef);  // until the end of the frame
    engine.frame();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(thingRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(thingRef.get(), nullptr);

    // A new object in the freed slot is not mistaken for the old one.
    SceneObject& fresh = SceneObject::create("fresh");
    EXPECT_FALSE(objectRef);
    EXPECT_NE(objectRef.get(), &fresh);
}

TEST(RefTest, DefaultAndNullRefsAreAbsent) {
    Ref<SceneObject> a;
    Ref<SceneObject> b = nullptr;
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(a == b);
}

TEST(RefTest, RefsOutliveTheEngine) {
    Ref<SceneObject> ref;
    {
        Engine engine;
        ref = &SceneObject::create("o");
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace eng
