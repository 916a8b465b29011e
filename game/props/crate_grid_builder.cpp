/*
 * Fills a box with crate copies when the component starts: it checks the counts, loads the
 * template once, then instantiates it at each grid position.
 */
#include "game/props/crate_grid_builder.h"

#include "engine/content/json_scene_source.h"
#include "engine/services/log.h"

namespace game {

void CrateGridBuilder::start() {
    // Written as a negation so that a NaN count also returns. An empty grid leaves before the
    // template is looked up, so it logs no error.
    if (!(XYZCount.x > 0 && XYZCount.y > 0 && XYZCount.z > 0)) return;
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    // A missing content source also ends up as a null crate, so the one check below covers both
    // pointers.
    const eng::ObjectTemplate* crate = content ? content->loadTemplate(crateTemplate) : nullptr;
    if (!crate) {
        eng::Log::error("CrateGridBuilder: " + gameObject().path() + " has no crate template '" + crateTemplate + "'");
        return;
    }
    // Float counters, compared as the counts are: 2.5 crates along an axis make 3.
    for (float ix = 0; ix < XYZCount.x; ++ix) {
        for (float iy = 0; iy < XYZCount.y; ++iy) {
            for (float iz = 0; iz < XYZCount.z; ++iz) {
                // With width 2 and an x offset of 10, the second crate along x stands at 12.
                const eng::Vec3 at{ix * width + XYZOffset.x, iy * height + XYZOffset.y, iz * length + XYZOffset.z};
                content->instantiate(*crate, at, eng::math::kIdentity);
            }
        }
    }
}

void CrateGridBuilder::reflect(eng::Reflection<CrateGridBuilder>& r) {
    r.field("crateTemplate", &CrateGridBuilder::crateTemplate)
        .field("XYZCount", &CrateGridBuilder::XYZCount)
        .field("length", &CrateGridBuilder::length)
        .field("width", &CrateGridBuilder::width)
        .field("height", &CrateGridBuilder::height)
        .field("XYZOffset", &CrateGridBuilder::XYZOffset);
}

ENGINE_COMPONENT(CrateGridBuilder);

}  // namespace game
