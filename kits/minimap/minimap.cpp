/*
 * Turns world positions into map positions: frame() reads the centre's place and heading, and both
 * toMap() and markers() project through the result. Nothing is kept between calls but a scratch
 * list.
 */
#include "kits/minimap/minimap.h"

#include <cmath>

#include "engine/core/scene_object.h"

namespace minimap {

std::optional<MapFrame> MinimapView::frame() const {
    const eng::SceneObject* from = centre.get();
    // A side of zero or less counts as no map, because project() divides by it.
    if (!from || metresAcross <= 0) return std::nullopt;
    const eng::Transform& t = from->transform();
    // The heading on the ground; a centre looking straight up or down keeps north up.
    eng::Vec3 ahead = t.forward();
    ahead.y = 0;
    const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    ahead = length > 1e-4f ? ahead / length : eng::Vec3{0, 0, 1};
    // Right is ahead turned a quarter clockwise seen from above: ahead (0, 0, 1) gives (1, 0, 0),
    // and ahead (1, 0, 0) gives (0, 0, -1).
    return MapFrame{t.position(), {ahead.z, 0, -ahead.x}, ahead, metresAcross};
}

std::optional<eng::Vec2> MinimapView::toMap(const eng::Vec3& world) const {
    std::optional<MapFrame> f = frame();
    if (!f) return std::nullopt;
    return f->project(world);
}

void MinimapView::markers(std::vector<eng::Vec2>& out) const {
    out.clear();
    // Taken once, so the markers of one call share the same origin and heading.
    std::optional<MapFrame> f = frame();
    if (markerTag.empty() || !f) return;
    eng::SceneObject::findAllWithTag(markerTag, tagged_);
    for (const eng::SceneObject* object : tagged_) {
        if (markerShown && !markerShown(*object)) continue;
        if (const eng::Vec2 at = f->project(object->transform().position()); onMap(at)) out.push_back(at);
    }
}

void MinimapView::reflect(eng::Reflection<MinimapView>& r) {
    r.field("centre", &MinimapView::centre)
        .field("metresAcross", &MinimapView::metresAcross)
        .field("routeLine", &MinimapView::routeLine)
        .field("markerTag", &MinimapView::markerTag);
}

ENGINE_COMPONENT(MinimapView);

}  // namespace minimap
