/*
 * Copies a fixed table of distances onto the camera beside the component, once, at start; with no
 * camera it logs an error naming the object and changes nothing.
 */
#include "game/perf/control_layer_culling.h"

#include "engine/render/camera.h"
#include "engine/services/log.h"

namespace game {

void ControlLayerCulling::start() {
    eng::Camera* camera = getComponent<eng::Camera>();
    if (!camera) {
        eng::Log::error("ControlLayerCulling: " + gameObject().path() + " has no Camera to set culling distances on");
        return;
    }
    camera->layerCullDistances = kLayerCullDistances;
}

void ControlLayerCulling::reflect(eng::Reflection<ControlLayerCulling>&) {}

ENGINE_COMPONENT(ControlLayerCulling);

}  // namespace game
