// ControlLayerCulling: on its first frame, gives the camera of its own object a culling
// distance per layer, so far layers of small props stop being drawn early.
#pragma once

#include <array>

#include "engine/core/reflection.h"

namespace game {

class ControlLayerCulling : public eng::Component {
public:
    // Metres per layer; 0 draws the layer out to the camera's far plane.
    static constexpr std::array<float, 32> kLayerCullDistances{0, 200, 400, 900, 1500};

    static void reflect(eng::Reflection<ControlLayerCulling>& r);

protected:
    void start() override;
};

}  // namespace game
