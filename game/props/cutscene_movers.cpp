/*
 * Moves objects along their local z axis by speed times scaled frame time, and registers the
 * forward mover's scene switches as methods that can be called by name.
 */
#include "game/props/cutscene_movers.h"

#include "engine/core/time.h"

namespace game {

void ForwardMovement::update() {
    transform().translate({0, 0, speed * eng::Time::deltaTime()}, eng::Space::Self);
}

void ForwardMovement::CharactersOn() {
    // The list may contain empty slots, so each reference goes through the free function instead
    // of being dereferenced here.
    for (const eng::Ref<eng::SceneObject>& character : Charcters) eng::setActive(character, true);
}

void ForwardMovement::cutseeOn() {
    eng::setActive(HelicopterCutseen, true);
    eng::setActive(GangsterCutseen, false);
    // Hiding its own object also ends update(), so the mover stays where the hand-over found it.
    gameObject().setActive(false);
}

// A second registered name for the same hand-over.
void ForwardMovement::Gunfiring() {
    cutseeOn();
}

void ForwardMovement::reflect(eng::Reflection<ForwardMovement>& r) {
    r.field("HelicopterCutseen", &ForwardMovement::HelicopterCutseen)
        .field("GangsterCutseen", &ForwardMovement::GangsterCutseen)
        .field("Charcters", &ForwardMovement::Charcters)
        .field("speed", &ForwardMovement::speed)
        .method("CharactersOn", &ForwardMovement::CharactersOn)
        .method("cutseeOn", &ForwardMovement::cutseeOn)
        .method("Gunfiring", &ForwardMovement::Gunfiring);
}

void BackwardMovement::update() {
    transform().translate({0, 0, -speed * eng::Time::deltaTime()}, eng::Space::Self);
}

void BackwardMovement::reflect(eng::Reflection<BackwardMovement>& r) {
    r.field("speed", &BackwardMovement::speed);
}

ENGINE_COMPONENT(ForwardMovement);
ENGINE_COMPONENT(BackwardMovement);

}  // namespace game
