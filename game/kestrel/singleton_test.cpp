/*
 * Checks the five singleton bases through one empty probe class apiece, run against a real engine.
 * A shared script makes two copies of a probe, steps a frame and changes scene, and its four
 * observations separate the persistent bases from the per-scene ones. The remaining tests follow
 * Instance() through its choices: reuse the current object, find a live copy, or make a new one.
 * The static `instance` belongs to the probe type rather than to the fixture, while each test gets
 * a fresh engine.
 */
#include "game/kestrel/singleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"

namespace Kestrel {
namespace {

class SingletonProbe : public Singleton<SingletonProbe> {};
class SceneSingletonProbe : public SingletonScene<SceneSingletonProbe> {};
class ProSingletonProbe : public SingletonPro<ProSingletonProbe> {};
class SceneProSingletonProbe : public SingletonScenePro<SceneProSingletonProbe> {};
class InternalSingletonProbe : public SingletonInternal<InternalSingletonProbe> {};
ENGINE_COMPONENT(SingletonProbe);
ENGINE_COMPONENT(SceneSingletonProbe);
ENGINE_COMPONENT(ProSingletonProbe);
ENGINE_COMPONENT(SceneProSingletonProbe);
ENGINE_COMPONENT(InternalSingletonProbe);

// Not registered: its object is named from the type itself.
class UnregisteredSingletonProbe : public Singleton<UnregisteredSingletonProbe> {};

// Compile-time checks of the hierarchy: the scene variants derive from the persistent bases, so
// code written against Singleton<T> or SingletonPro<T> accepts them too.
static_assert(std::is_base_of_v<ROL, SingletonPro<ProSingletonProbe>>);
static_assert(std::is_base_of_v<Singleton<SceneSingletonProbe>, SceneSingletonProbe>);
static_assert(std::is_base_of_v<SingletonPro<SceneProSingletonProbe>, SceneProSingletonProbe>);

class SingletonTest : public testing::Test {
protected:
    SingletonTest() {
        // The builder adds nothing, so a probe found after loading "Other" must have lived through
        // the load.
        engine.scenes().registerScene("Other", [](eng::Scene&) {});
    }
    eng::Engine engine{{.framesPerSecond = 50}};
};

// What one run of twoCopies saw. The defaulted comparison checks all four flags at once, and the
// stream operator spells them out when a case fails.
struct Outcome {
    bool firstIsInstance;
    bool secondKept;
    bool firstSurvivesLoad;
    bool instanceAfterLoad;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{first is instance " << o.firstIsInstance << ", second kept " << o.secondKept
               << ", first survives load " << o.firstSurvivesLoad << ", instance after load "
               << o.instanceAfterLoad << "}";
}

// Two copies made in one scene, a frame, then another scene loaded.
template <class T>
Outcome twoCopies(eng::Engine& engine) {
    // Held as Refs because either object may be destroyed during the run, and a Ref to a destroyed
    // object tests false.
    eng::Ref<T> first = &eng::SceneObject::create("First").addComponent<T>();
    // Tracks the object rather than the component, so the flag tells whether the duplicate's whole
    // object went.
    eng::Ref<eng::SceneObject> second = &eng::SceneObject::create("Second").addComponent<T>().gameObject();
    // Destruction takes effect with the frame, so `second` is read after it.
    engine.frame();
    // The two load results are placeholders until the scene has changed.
    Outcome o{T::instance == first, bool(second), false, false};
    engine.scenes().loadSceneNow("Other");
    o.firstSurvivesLoad = bool(first);
    o.instanceAfterLoad = bool(T::instance);
    return o;
}

// Persistent bases drop the second copy and carry the first across the load. Per-scene bases keep
// both copies, leave the first as the instance, and have none once the scene is gone.
TEST_F(SingletonTest, CreationRuleOfEachBase) {
    const Outcome persistent{true, false, true, true};
    const Outcome perScene{true, true, false, false};
    struct Case {
        const char* name;
        std::function<Outcome(eng::Engine&)> run;
        Outcome expected;
    } cases[] = {
        {"Singleton", twoCopies<SingletonProbe>, persistent},
        {"SingletonScene", twoCopies<SceneSingletonProbe>, perScene},
        {"SingletonPro", twoCopies<ProSingletonProbe>, persistent},
        {"SingletonScenePro", twoCopies<SceneProSingletonProbe>, perScene},
        {"SingletonInternal", twoCopies<InternalSingletonProbe>, perScene},
    };
    // The cases share one engine, so persistent probes from earlier rows are still alive in later
    // ones. They don't interfere because each row uses its own probe type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(engine), c.expected);
    }
}

TEST_F(SingletonTest, InstanceMakesAnObjectNamedAfterTheType) {
    SingletonProbe& made = SingletonProbe::Instance();
    EXPECT_EQ(made.gameObject().name(), "SingletonProbe");
    EXPECT_EQ(&made.gameObject().scene(), &engine.scenes().persistentScene());
    EXPECT_EQ(&SingletonProbe::Instance(), &made);

    // This probe has no registry entry, yet the expected name still carries no namespace prefix.
    EXPECT_EQ(UnregisteredSingletonProbe::Instance().gameObject().name(), "UnregisteredSingletonProbe");
    EXPECT_EQ(ProSingletonProbe::Instance().gameObject().name(), "ProSingletonProbe");
}

TEST_F(SingletonTest, InstanceFindsALiveCopyBeforeMakingOne) {
    SceneSingletonProbe& first = eng::SceneObject::create("First").addComponent<SceneSingletonProbe>();
    eng::SceneObject& inactive = eng::SceneObject::create("Inactive");
    // Switched off before the component is added, so this copy is never active. It is also created
    // ahead of `second`, which makes it the earlier candidate once `first` is gone.
    inactive.setActive(false);
    inactive.addComponent<SceneSingletonProbe>();
    SceneSingletonProbe& second = eng::SceneObject::create("Second").addComponent<SceneSingletonProbe>();
    EXPECT_EQ(&SceneSingletonProbe::Instance(), &first);
    eng::destroy(&first.gameObject());
    engine.frame();
    EXPECT_FALSE(SceneSingletonProbe::instance);
    EXPECT_EQ(&SceneSingletonProbe::Instance(), &second);
}

TEST_F(SingletonTest, InstanceFromAnUnloadedSceneReadsAsAbsent) {
    eng::SceneObject::create("Old").addComponent<SceneSingletonProbe>();
    ASSERT_TRUE(SceneSingletonProbe::instance);
    engine.scenes().loadSceneNow("Other");
    EXPECT_FALSE(SceneSingletonProbe::instance);
    SceneSingletonProbe& fresh = SceneSingletonProbe::Instance();
    // The type's name, rather than "Old", shows that a new object was made.
    EXPECT_EQ(fresh.gameObject().name(), "SceneSingletonProbe");
}

TEST_F(SingletonTest, CopyAboutToBeDestroyedIsNotFound) {
    SingletonProbe& first = SingletonProbe::Instance();
    eng::destroy(&first.gameObject());
    // Clearing the static forces Instance() to search. No frame has run since the destroy call, so
    // the search has to pass over an object that is already condemned.
    SingletonProbe::instance.reset();
    SingletonProbe& replacement = SingletonProbe::Instance();
    EXPECT_NE(&replacement, &first);
}

}  // namespace
}  // namespace Kestrel
