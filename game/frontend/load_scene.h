// loadScene: loads a scene by its build number for a control, replacing the current scene
// at the end of the frame. A number outside the build is refused by the engine and logged.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class loadScene : public eng::Component {
public:
    void sceneLoad(int sceneNo);

    static void reflect(eng::Reflection<loadScene>& r);
};

}  // namespace game
