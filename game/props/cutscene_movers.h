// Cutscene movers. ForwardMovement drives its object along its own forward axis and, on the
// cutscene's signals, switches the cutscene's parts: CharactersOn shows the characters,
// cutseeOn and Gunfiring hand over from the gangster part to the helicopter part and stop
// this mover by hiding its object. BackwardMovement drives its object backward.
#pragma once

#include <vector>

#include "engine/core/reflection.h"

namespace game {

class ForwardMovement : public eng::Component {
public:
    eng::Ref<eng::SceneObject> HelicopterCutseen;
    eng::Ref<eng::SceneObject> GangsterCutseen;
    std::vector<eng::Ref<eng::SceneObject>> Charcters;
    float speed = 5;  // metres per second of game time

    void CharactersOn();
    void cutseeOn();
    void Gunfiring();

    static void reflect(eng::Reflection<ForwardMovement>& r);

protected:
    void update() override;
};

class BackwardMovement : public eng::Component {
public:
    float speed = 5;  // metres per second of game time

    static void reflect(eng::Reflection<BackwardMovement>& r);

protected:
    void update() override;
};

}  // namespace game
