/*
 * Tests several scene props together: the two cutscene movers, the activation hooks and the
 * mouse-driven rotation. Each test builds its own engine and objects, triggers them by running
 * frames or calling their methods directly, and then reads back transforms, active flags or
 * recorded events.
 */
#include "game/props/cutscene_movers.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_events.h"
#include "game/props/activation_events.h"
#include "game/props/grab_rotation_mouse.h"

namespace game {
namespace {

TEST(CutsceneMovers, DriveAlongTheirOwnAxesInGameTime) {
    eng::Engine engine{{.framesPerSecond = 50}};
    eng::SceneObject& car = eng::SceneObject::create("Car");
    car.transform().setEulerAngles({0, 90, 0});  // facing +x
    car.addComponent<ForwardMovement>();
    eng::SceneObject& truck = eng::SceneObject::create("Truck");
    truck.addComponent<BackwardMovement>().speed = 2;
    // At the default speed of 5 the car covers 10 metres in 2 seconds, along +x because of its
    // yaw; the unrotated truck backs 2 * 2 = 4 metres down z.
    engine.runFor(2);
    EXPECT_NEAR(car.transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(truck.transform().position().z, -4, 1e-3f);
    // With time stopped, frames still run but each step has zero length.
    eng::Time::setTimeScale(0);
    engine.runFor(1);
    EXPECT_NEAR(car.transform().position().x, 10, 1e-3f);
}

TEST(CutsceneMovers, SignalsShowTheCharactersAndHandOverToTheHelicopterPart) {
    eng::Engine engine;
    ForwardMovement& mover = eng::SceneObject::create("Gangsters").addComponent<ForwardMovement>();
    eng::SceneObject& helicopter = eng::SceneObject::create("Helicopter");
    // Hidden beforehand, as the characters are below, so that the switch to active can be
    // observed.
    helicopter.setActive(false);
    mover.HelicopterCutseen = &helicopter;
    mover.GangsterCutseen = &eng::SceneObject::create("GangsterPart");
    for (const char* name : {"Boss", "Guard"}) {
        eng::SceneObject& character = eng::SceneObject::create(name);
        character.setActive(false);
        mover.Charcters.emplace_back(&character);
    }
    mover.Charcters.emplace_back(nullptr);  // an empty slot in the scene's list
    mover.CharactersOn();
    EXPECT_TRUE(mover.Charcters[0]->activeSelf());
    EXPECT_TRUE(mover.Charcters[1]->activeSelf());
    // Gunfiring only calls cutseeOn, so this covers both signals.
    mover.Gunfiring();
    EXPECT_TRUE(helicopter.activeSelf());
    EXPECT_FALSE(mover.GangsterCutseen->activeSelf());
    EXPECT_FALSE(mover.gameObject().activeSelf());
}

TEST(ActivationEvents, RaiseTheirHooksWhenShownAndHidden) {
    eng::Engine engine;
    eng::SceneObject& prop = eng::SceneObject::create("Prop");
    // Hidden before the component is added, so the first activation happens after the listeners
    // are attached and is heard.
    prop.setActive(false);
    ActivationEvents& events = prop.addComponent<ActivationEvents>();
    std::string heard;
    events.onActivated.addListener([&] { heard += "+"; });
    events.onDeactivated.addListener([&] { heard += "-"; });
    prop.setActive(true);
    prop.setActive(false);
    prop.setActive(true);
    EXPECT_EQ(heard, "+-+");
}

TEST(GrabRotationMouse, TurnsAboutItsDownAxisByThePointersSideMovementWhileHeld) {
    eng::Engine engine;
    eng::ScriptedInputSource pointer;
    // Built from the engine and the pointer source, so both are declared before it and outlive it.
    eng::InputSystem input{engine, pointer};
    eng::SceneObject& prop = eng::SceneObject::create("Weapon");
    eng::PointerEvents& events = prop.addComponent<eng::PointerEvents>();
    prop.addComponent<GrabRotationMouse>();
    // The axis keeps this value in later frames, so from here on only the held state decides
    // whether the prop turns.
    pointer.setAxis("Mouse X", 1.5f);
    engine.runFrames(2);
    EXPECT_NEAR(prop.transform().eulerAngles().y, 0, 1e-3f) << "not held: not turned";
    events.pointerDown();
    // Two frames of -15 degrees make -30, which reads back as 330. The 1.5 units of movement thus
    // count 10 degrees each.
    engine.runFrames(2);
    // About the down axis, so a rightward drag turns it to the left: -15 degrees a frame.
    EXPECT_NEAR(prop.transform().eulerAngles().y, 330, 1e-3f);
    // The axis still reports movement, so an unchanged angle shows that release ended the drag.
    events.pointerUp();
    engine.runFrames(2);
    EXPECT_NEAR(prop.transform().eulerAngles().y, 330, 1e-3f);
}

}  // namespace
}  // namespace game
