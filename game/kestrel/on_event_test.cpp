/*
 * Drives one OnEvent through activation, two frames, a disable and enable pair, and destruction,
 * then checks the order in which its hooks fired. The scene binding and the listeners append to
 * the same gCalls, so one comparison covers the whole life of the component.
 */
#include "game/kestrel/on_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace Kestrel {
namespace {

std::vector<std::string> gCalls;

class OnEventTarget : public eng::Component {
public:
    void Hit() { gCalls.push_back("bound start"); }
    static void reflect(eng::Reflection<OnEventTarget>& r) { r.method("Hit", &OnEventTarget::Hit); }
};
ENGINE_COMPONENT(OnEventTarget);

class OnEventTest : public testing::Test {
protected:
    OnEventTest() { gCalls.clear(); }
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(OnEventTest, EachMomentFiresItsHook) {
    eng::SceneObject& target = eng::SceneObject::create("Target");
    target.addComponent<OnEventTarget>();
    eng::SceneObject& object = eng::SceneObject::create("Hooks");
    // Inactive before the component is added, so onEnable cannot fire while the hooks are still
    // empty.
    object.setActive(false);
    OnEvent& hooks = object.addComponent<OnEvent>();
    hooks.startEvent.bindings.push_back({&target, "OnEventTarget", "Hit", nullptr});
    hooks.startEvent.addListener([] { gCalls.push_back("start"); });
    hooks.enableEvent.addListener([] { gCalls.push_back("enable"); });
    hooks.disableEvent.addListener([] { gCalls.push_back("disable"); });
    hooks.destroyEvent.addListener([] { gCalls.push_back("destroy"); });

    object.setActive(true);
    engine.runFrames(2);
    hooks.setEnabled(false);
    hooks.setEnabled(true);
    eng::destroy(&object);
    engine.frame();
    // Two frames ran but "start" appears once. The last "disable" comes from the destruction,
    // which disables an enabled component before destroying it.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enable", "bound start", "start", "disable", "enable",
                                                "disable", "destroy"}));
}

}  // namespace
}  // namespace Kestrel
