// Billboard: turns its object every frame so that its visible face (a quad's, which faces
// its own -z) looks at the main camera, once the scene has a player. A frame in which the
// camera stands at the object itself has no direction and leaves it as it was.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class Billboard : public eng::Component {
public:
    static void reflect(eng::Reflection<Billboard>& r);

protected:
    void update() override;
};

}  // namespace game
