/*
 * Checks in a single engine frame that a camera receives the whole distance table and that an
 * object without a camera logs its error once.
 */
#include "game/perf/control_layer_culling.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"

namespace game {
namespace {

TEST(ControlLayerCulling, GivesItsCameraTheLayerDistancesAndWithoutACameraSaysSo) {
    eng::Engine engine;
    eng::SceneObject& view = eng::SceneObject::create("View");
    eng::Camera& camera = view.addComponent<eng::Camera>();
    view.addComponent<ControlLayerCulling>();
    // Capturing begins before the frame, since that is when start() runs.
    eng::LogCapture log;
    eng::SceneObject::create("NoCamera").addComponent<ControlLayerCulling>();
    engine.frame();
    const float expected[] = {0, 200, 400, 900, 1500};
    // Layers 5 to 31 have no initialiser in the table and are therefore zero.
    for (int layer = 0; layer < 32; ++layer) {
        EXPECT_EQ(camera.layerCullDistances[static_cast<std::size_t>(layer)], layer < 5 ? expected[layer] : 0)
            << "layer " << layer;
    }
    EXPECT_EQ(log.count("ControlLayerCulling: NoCamera has no Camera"), 1);
}

}  // namespace
}  // namespace game
