/*
 * Drives a real Engine frame by frame and checks when components wake, start, update and die, how
 * scene objects are found, and how scenes are switched. Recorder components append
 * "<label>.<moment>" strings to the shared gEvents list, and the tests compare that list with an
 * exact sequence. Many tests therefore clear the list just before the frames they measure.
 * Creation and activation act at once, while destroys and scene loads are only requested and take
 * effect in a later engine.frame(), so the checks come in pairs around that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// Shared by the whole test program, so the fixture empties it before each test; otherwise entries
// from an earlier test would break the exact comparisons.
std::vector<std::string> gEvents;

// Records each moment as "<name>.<moment>".
class Recorder : public Component {
public:
    std::string label;
    void note(const char* moment) { gEvents.push_back(label + "." + moment); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        // Runs after the "update" entry is logged, so whatever the callback causes appears behind
        // it in the list.
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { note("late"); }
    void fixedUpdate() override { note("fixed"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    std::function<void(Recorder&)> onUpdate;
};
// Registration also records which per-frame moments the class overrides; Recorder overrides the
// three of them.
ENGINE_COMPONENT(Recorder);

// The active flag is set before the component is added, so with active = false nothing wakes yet.
// The label is set last: an active object logs ".awake" and ".enable" with an empty label, while
// an inactive one wakes later under its real name.
Recorder& make(const std::string& label, bool active = true) {
    SceneObject& o = SceneObject::create(label);
    o.setActive(active);
    Recorder& r = o.addComponent<Recorder>();
    r.label = label;
    return r;
}

class LifecycleTest : public testing::Test {
protected:
    // The engine member is already built when this body runs, so the test starts with an empty
    // list whatever was logged before.
    LifecycleTest() { gEvents.clear(); }
    // One physics step per frame at 50 fps keeps the order easy to read.
    Engine engine{{.framesPerSecond = 50}};
};

TEST_F(LifecycleTest, MomentsRunInFrameOrder) {
    // Awake ran before the label was set: the label is empty for the first two moments.
    Recorder& a = make("a");
    a.label = "a";
    gEvents.clear();
    engine.frame();
    // No "a.fixed" here: the first frame runs no physics step, and the second is the first to have
    // one.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.start", "a.update", "a.late"}));
    gEvents.clear();
    engine.frame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
    gEvents.clear();
    destroy(&a.gameObject());
    engine.frame();
    // A destroyed object still gets its whole frame; disable and then destroy follow the late
    // update.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.fixed", "a.update", "a.late", "a.disable", "a.destroy"}));
}

// No frame is run here, so both entries must come from addComponent itself. Probe is not
// registered either, which shows that adding a component by its class does not need the registry.
TEST_F(LifecycleTest, AwakeAndEnableComeAtCreationWhenActive) {
    SceneObject& o = SceneObject::create("o");
    struct Probe : Component {
        void awake() override { gEvents.push_back("awake"); }
        void onEnable() override { gEvents.push_back("enable"); }
    };
    o.addComponent<Probe>();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"awake", "enable"}));
}

// Registered, and overriding no per-frame moment: it is in no update list.
class StartOnlyProbe : public Component {
public:
    void start() override { gEvents.push_back("start"); }
};
// The three per-frame members still have Component's own pointer type, so frameMomentsOf gives 0
// for this class.
ENGINE_COMPONENT(StartOnlyProbe);

// Two frames are run and the list is never cleared, so a single "start" shows both that it came
// and that it did not repeat.
TEST_F(LifecycleTest, ComponentWithoutFrameMomentsStillStartsOnce) {
    SceneObject::create("o").addComponent<StartOnlyProbe>();
    engine.runFrames(2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivatedAndOnlyOnce) {
    Recorder& r = make("r", false);
    EXPECT_TRUE(gEvents.empty());
    r.gameObject().setActive(true);
    r.gameObject().setActive(false);
    r.gameObject().setActive(true);
    // The second activation logs only "r.enable": awake belongs to the first one. It reads
    // "r.awake", not ".awake", because the label was set while the object was still inactive.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.awake", "r.enable", "r.disable", "r.enable"}));
}

TEST_F(LifecycleTest, ChildFollowsParentActivation) {
    Recorder& parent = make("p");
    Recorder& child = make("c");
    child.transform().setParent(&parent.transform());
    parent.gameObject().setActive(false);
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // The child's own flag stays true while its parent is off. Only the combined state changes,
    // which is why the child comes back without being activated itself.
    EXPECT_TRUE(child.gameObject().activeSelf());
    parent.gameObject().setActive(true);
    EXPECT_TRUE(child.gameObject().activeInHierarchy());
}

TEST_F(LifecycleTest, ObjectsCreatedMidFrameStartNextFrame) {
    Recorder& spawner = make("s");
    spawner.onUpdate = [](Recorder& self) {
        make("n");
        self.onUpdate = nullptr;
    };
    gEvents.clear();
    engine.frame();
    // The new object wakes at once (before its label is set) but starts next frame.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"s.start", "s.update", ".awake", ".enable", "s.late"}));
    gEvents.clear();
    engine.frame();
    // Pending starts run before the frame's updates, so "n.start" precedes even "s.update". The
    // physics step comes earlier still, when "n" has not started, hence no "n.fixed".
    EXPECT_EQ(gEvents, (std::vector<std::string>{"s.fixed", "n.start", "s.update", "n.update", "s.late",
                                                 "n.late"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrame) {
    Recorder& victim = make("v");
    Ref<SceneObject> ref = &victim.gameObject();
    // Made after the victim, so its update comes second and the victim has already updated when
    // the destroy is requested.
    Recorder& killer = make("k");
    killer.onUpdate = [&](Recorder&) { destroy(ref.get()); };
    engine.frame();
    EXPECT_FALSE(ref);
    // The victim updated earlier in the frame and still ran its late update.
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "v.late"), gEvents.end());
    // Being last in the list puts the destroy after the killer's late update as well.
    EXPECT_EQ(gEvents.back(), "v.destroy");
}

// Only the parent is passed to destroy; the child goes with it through the transform link and
// still gets its own destroy moment.
TEST_F(LifecycleTest, DestroyingAParentTakesItsChildren) {
    Recorder& parent = make("p");
    Recorder& child = make("c");
    child.transform().setParent(&parent.transform());
    Ref<Recorder> childRef = &child;
    destroy(&parent.gameObject());
    engine.frame();
    EXPECT_FALSE(childRef);
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "c.destroy"), gEvents.end());
}

TEST_F(LifecycleTest, ObjectsKeepTheOrderTheyWereMadeInThroughDestroysAndMovesBetweenScenes) {
    // Enough destroys over several frames that the scene squeezes out the holes they leave.
    std::vector<SceneObject*> made;
    for (int i = 0; i < 40; ++i) made.push_back(&SceneObject::create("o" + std::to_string(i)));
    // The indices 4, 9, 14, 19, 24, 29, 34 and 39 are tagged "Kept", eight in all, and they are
    // the ones the loop below never destroys.
    for (int i = 0; i < 40; ++i) made[std::size_t(i)]->setTag(i % 5 == 4 ? "Kept" : "Untagged");
    std::vector<std::string> expected;
    for (int frame = 0; frame < 4; ++frame) {
        // Frame 0 destroys 0, 5, ... 35 and frame 3 destroys 3, 8, ... 38: eight a frame, 32 in
        // total. From here on only the kept entries of `made` may be used, as the other pointers
        // dangle.
        for (int i = frame; i < 40; i += 5) destroy(made[std::size_t(i)]);
        engine.frame();
    }
    SceneObject& root = *made[9];
    made[14]->transform().setParent(&root.transform());
    // Takes the root out of the loaded scene together with its child o14; the next line brings
    // both back, behind the objects that stayed.
    root.dontDestroyOnLoad();
    engine.lifecycle().moveToScene(root, engine.scenes().activeScene());
    for (int i = 4; i < 40; i += 5) {
        if (i != 9 && i != 14) expected.push_back("o" + std::to_string(i));
    }
    expected.push_back("o9");  // moved out and back: now the last made
    expected.push_back("o14");
    std::vector<std::string> names;
    for (const auto& o : engine.scenes().activeScene().objects()) names.push_back(o->name());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(SceneObject::findWithTag("Kept")->name(), "o4");
    EXPECT_EQ(SceneObject::findAllWithTag("Kept").size(), 8u);
    // Sibling order follows the move too: o4, o19, o24, o29, o34 and o39 hold 0 to 5, so o9 is 6.
    // o14 is its child and does not count among the roots.
    EXPECT_EQ(root.transform().siblingIndex(), 6);
}

TEST_F(LifecycleTest, DisabledComponentSkipsFrameMomentsButKeepsItsObject) {
    Recorder& r = make("r");
    // Uses up the start moment, so the later checks see only what disabling and enabling cause.
    engine.frame();
    r.setEnabled(false);
    gEvents.clear();
    engine.frame();
    EXPECT_TRUE(gEvents.empty());
    r.setEnabled(true);
    // Enabling logs at once, without a frame, and repeats neither awake nor start.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.enable"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Recorder& r = make("r");
    Ref<SceneObject> object = &r.gameObject();
    Ref<Recorder> component = &r;
    destroy(&r);
    engine.frame();
    EXPECT_TRUE(object);
    EXPECT_FALSE(component);
    EXPECT_EQ(object->getComponent<Recorder>(), nullptr);
}

// The checks fall at 0.9 s and 1.1 s, on either side of the 1.0 s delay. At 0.02 s a frame,
// rounding to whole frames cannot decide the result.
TEST_F(LifecycleTest, DelayedDestroyWaitsScaledTime) {
    Recorder& r = make("r");
    Ref<Recorder> ref = &r;
    destroy(&r.gameObject(), 1.0f);
    engine.runFor(0.9);
    EXPECT_TRUE(ref);
    engine.runFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FindsByNameTagAndPathAmongActiveObjects) {
    SceneObject& root = SceneObject::create("Canvas");
    SceneObject& panel = SceneObject::create("Panel");
    panel.transform().setParent(&root.transform());
    panel.setTag("Player");
    SceneObject& hidden = SceneObject::create("Hidden");
    hidden.setActive(false);
    EXPECT_EQ(SceneObject::find("Panel"), &panel);
    // A leading slash gives the full path from a root object, while a plain name also finds a
    // nested object.
    EXPECT_EQ(SceneObject::find("/Canvas/Panel"), &panel);
    EXPECT_EQ(SceneObject::find("Hidden"), nullptr);
    EXPECT_EQ(SceneObject::findWithTag("Player"), &panel);
    EXPECT_EQ(SceneObject::findAllWithTag("Player").size(), 1u);
    // The search begins with the object itself, so the root's own transform is returned before the
    // panel's.
    EXPECT_EQ(root.getComponentInChildren<Transform>(), &root.transform());
}

TEST_F(LifecycleTest, TheTagSearchFollowsRetaggingActivationAndDestruction) {
    SceneObject& first = SceneObject::create("First");
    SceneObject& second = SceneObject::create("Second");
    SceneObject& third = SceneObject::create("Third");
    for (SceneObject* o : {&first, &second, &third}) o->setTag("Enemy");
    second.setActive(false);
    std::vector<SceneObject*> found;
    SceneObject::findAllWithTag("Enemy", found);
    EXPECT_EQ(found, (std::vector<SceneObject*>{&first, &third}));
    first.setTag("Friend");
    second.setActive(true);
    SceneObject::findAllWithTag("Enemy", found);
    // The list passed in is replaced, not added to: `first` from the previous search is gone.
    // `second` comes before `third` although it was activated later, because the order is that of
    // creation.
    EXPECT_EQ(found, (std::vector<SceneObject*>{&second, &third}));
    EXPECT_EQ(SceneObject::findAllWithTag("Friend"), (std::vector<SceneObject*>{&first}));
    destroy(&third);
    engine.frame();
    SceneObject::findAllWithTag("Enemy", found);
    EXPECT_EQ(found, (std::vector<SceneObject*>{&second}));
}

// A family of component classes, and an interface beside Component, for the lookups.
class Weapon : public Component {};
class Rifle final : public Weapon {};
class Pistol final : public Weapon {};
struct Damageable {
    virtual ~Damageable() = default;
};
// With two bases, the Damageable part may lie at another address than the Component part, so a
// lookup by interface has to convert the pointer properly.
class Crate final : public Component, public Damageable {};
ENGINE_COMPONENT(Rifle);

TEST_F(LifecycleTest, ComponentsAreFoundByTheirOwnClassByABaseAndByAnInterface) {
    SceneObject& a = SceneObject::create("a");
    Pistol& pistol = a.addComponent<Pistol>();
    Rifle& rifle = a.addComponent<Rifle>();
    SceneObject& b = SceneObject::create("b");
    Crate& crate = b.addComponent<Crate>();
    // Asked twice, as lookups learn what each class is the first time they meet it.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(a.getComponent<Rifle>(), &rifle);
        EXPECT_EQ(a.getComponent<Pistol>(), &pistol);
        // Both components are Weapons; the one added first is returned.
        EXPECT_EQ(a.getComponent<Weapon>(), &pistol);
        EXPECT_EQ(a.getComponents<Weapon>(), (std::vector<Weapon*>{&pistol, &rifle}));
        EXPECT_EQ(a.getComponent<Crate>(), nullptr);
        EXPECT_EQ(a.getComponent<Damageable>(), nullptr);
        EXPECT_EQ(b.getComponent<Weapon>(), nullptr);
        EXPECT_EQ(b.getComponent<Damageable>(), &crate);
        // The transform is the object's first component, ahead of the crate added later.
        EXPECT_EQ(b.getComponent<Component>(), &b.transform());
    }
    // Made from its registered type, as scene files make it, it is found the same way.
    Component& loaded = b.addComponent(*TypeRegistry::instance().find("Rifle"));
    EXPECT_EQ(b.getComponent<Rifle>(), &loaded);
    // Inside the loop this same lookup on `b` gave null, so an earlier miss must not be remembered
    // for the object.
    EXPECT_EQ(b.getComponent<Weapon>(), &loaded);
}

TEST_F(LifecycleTest, ComponentsInHierarchyIncludeInactiveOnRequest) {
    Recorder& parent = make("p");
    Recorder& child = make("c", false);
    child.transform().setParent(&parent.transform());
    EXPECT_EQ(parent.gameObject().getComponentsInChildren<Recorder>().size(), 1u);
    // The argument true includes inactive objects. The parent's own component counts in both
    // searches: 1 without the child, 2 with it.
    EXPECT_EQ(parent.gameObject().getComponentsInChildren<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, SceneSwitchKeepsSurvivorsAndDestroysTheRest) {
    engine.scenes().registerScene("Next", [](Scene& s) { s.createObject("Fresh"); });
    Recorder& keeper = make("keeper");
    keeper.gameObject().dontDestroyOnLoad();
    Ref<Recorder> keeperRef = &keeper;
    Ref<Recorder> goner = &make("goner");
    engine.frame();
    // A true result means only that the load was accepted; the old scene is still in place until
    // the next frame ends.
    ASSERT_TRUE(engine.scenes().loadScene("Next"));
    EXPECT_TRUE(goner);  // the switch waits for the end of the frame
    engine.frame();
    EXPECT_FALSE(goner);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Next");
    EXPECT_NE(SceneObject::find("Fresh"), nullptr);
    // The level clock restarts at the switch, so it reads 0 although two frames have run.
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0, 1e-9);
}

TEST_F(LifecycleTest, FindLiveSkipsInactiveAndDoomedObjectsAndLooksInTheSurvivorsToo) {
    Recorder& asleep = make("asleep", false);
    Recorder& doomed = make("doomed");
    Recorder& survivor = make("survivor");
    survivor.gameObject().dontDestroyOnLoad();
    // No frame follows, so the object still exists during the checks below; being marked for
    // destruction is enough to hide it.
    destroy(&doomed.gameObject());
    SceneManager& scenes = engine.scenes();
    EXPECT_EQ(scenes.findLive<Recorder>(), &survivor);
    EXPECT_EQ(scenes.findAllLive<Recorder>(), std::vector<Recorder*>{&survivor});

    Recorder& awake = make("awake");
    asleep.gameObject().setActive(true);
    EXPECT_EQ(scenes.findLive<Recorder>(), &asleep);  // the loaded scene before the survivors
    // `survivor` was made before `awake` yet comes last, since the loaded scene is searched first,
    // in creation order.
    EXPECT_EQ(scenes.findAllLive<Recorder>(), (std::vector<Recorder*>{&asleep, &awake, &survivor}));
}

TEST_F(LifecycleTest, UnknownSceneIsRefusedAndNothingChanges) {
    LogCapture log;
    Ref<Recorder> stays = &make("stays");
    EXPECT_FALSE(engine.scenes().loadScene("Nowhere"));
    engine.frame();
    EXPECT_TRUE(stays);
    EXPECT_TRUE(log.contains("Nowhere"));
}

TEST_F(LifecycleTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    engine.scenes().registerScene("Next", [](Scene& s) { s.createObject("Fresh"); });
    auto load = engine.scenes().loadSceneAsync("Next");
    ASSERT_TRUE(load);
    // Set before the first frame, so the load cannot finish while progress is being sampled.
    load->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 60; ++i) {
        engine.frame();
        seen.push_back(load->progress);
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sampled after six frames, when the load is under way but has not reached its hold at 0.9.
    EXPECT_GT(seen[5], 0.0f);
    EXPECT_LT(seen[5], 0.9f);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FLOAT_EQ(load->barProgress(), 1.0f);  // a bar shows the hold as full
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(SceneObject::find("Fresh"), nullptr);
    load->allowSceneActivation = true;
    // One frame is enough once activation is allowed, because the load was already waiting at the
    // hold.
    engine.frame();
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_NE(SceneObject::find("Fresh"), nullptr);
}

}  // namespace
}  // namespace eng
