// The player rig in code, for the camera's tests and benchmark: the kit's own updates are
// switched off, so each test sets the values the camera reads and sees only what the
// camera does with them. The controls come through the real input: keys from a scripted
// source, moves through the input's feed. Test-only.
#pragma once

#include <initializer_list>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/camera/camera_control.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_look.h"
#include "game/player/player_walker.h"
#include "game/player/view_effects.h"

namespace game {

struct CameraTestRig {
    static constexpr float kFps = 60;
    static constexpr const char* kToggleKey = "t";

    CameraTestRig() {
        player.setTag("Player");
        player.transform().setParent(&root.transform(), false);
        view.transform().setParent(&root.transform(), false);
        camera.transform().setParent(&view.transform(), false);
        holder.transform().setParent(&view.transform(), false);
        fpp.weaponObj = &holder;
        walker.mainObj = &root;
        walker.midPos = 1.6f;
        for (eng::Component* c : std::initializer_list<eng::Component*>{&fpp, &walker, &sights, &input, &look,
                                                                        &viewAnimation, &arsenal, &sway}) {
            c->setEnabled(false);
        }
        cam.offset = {0, 0.5f};
    }

    static float now() { return static_cast<float>(eng::Time::time()); }
    // One frame with the view toggle going down (it stays held), or coming up.
    void pressToggle() {
        keys.keyDown(kToggleKey);
        engine.frame();
    }
    void releaseToggle() {
        keys.keyUp(kToggleKey);
        engine.frame();
    }
    // Move input through the input's feed, held until changed.
    void move(float x, float y) {
        input.feed.active = true;
        input.feed.moveX = x;
        input.feed.moveY = y;
    }
    void tapToggle() {
        pressToggle();
        releaseToggle();
    }
    void enterThirdPerson() {
        tapToggle();
        engine.runFor(3);  // the distance settles
    }
    eng::Vec3 cameraPosition() const { return camera.transform().position(); }

    eng::Engine engine{{.framesPerSecond = kFps}};
    eng::ScriptedInputSource keys;
    eng::InputSystem inputSystem{engine, keys};
    eng::SceneObject& root = eng::SceneObject::create("PlayerRig");
    eng::SceneObject& player = eng::SceneObject::create("Player");
    eng::SceneObject& view = eng::SceneObject::create("View");
    eng::SceneObject& camera = eng::SceneObject::create("Main Camera");
    eng::SceneObject& holder = eng::SceneObject::create("WeaponHolder");
    FirstPersonPlayer& fpp = player.addComponent<FirstPersonPlayer>();
    PlayerWalker& walker = player.addComponent<PlayerWalker>();
    PlayerSights& sights = player.addComponent<PlayerSights>();
    PlayerInput& input = player.addComponent<PlayerInput>();
    PlayerLook& look = view.addComponent<PlayerLook>();
    ViewAnimation& viewAnimation = view.addComponent<ViewAnimation>();
    PlayerArsenal& arsenal = holder.addComponent<PlayerArsenal>();
    WeaponSway& sway = holder.addComponent<WeaponSway>();
    CameraControl& cam = camera.addComponent<CameraControl>();
};

}  // namespace game
