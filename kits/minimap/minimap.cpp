#include "kits/minimap/minimap.h"

#include <cmath>

#include "engine/core/scene_object.h"

namespace minimap {

std::optional<eng::Vec2> MinimapView::toMap(const eng::Vec3& world) const {
    const eng::SceneObject* from = centre.get();
    if (!from || metresAcross <= 0) return std::nullopt;
    const eng::Transform& t = from->transform();
    // The heading on the ground; a centre looking straight up or down keeps north up.
    eng::Vec3 ahead = t.forward();
    ahead.y = 0;
    const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    ahead = length > 1e-4f ? ahead / length : eng::Vec3{0, 0, 1};
    const eng::Vec3 right{ahead.z, 0, -ahead.x};
    const eng::Vec3 d = world - t.position();
    return eng::Vec2{(d.x * right.x + d.z * right.z) / metresAcross, -(d.x * ahead.x + d.z * ahead.z) / metresAcross};
}

void MinimapView::markers(std::vector<eng::Vec2>& out) const {
    out.clear();
    if (markerTag.empty()) return;
    eng::SceneObject::findAllWithTag(markerTag, tagged_);
    for (const eng::SceneObject* object : tagged_) {
        if (markerShown && !markerShown(*object)) continue;
        if (std::optional<eng::Vec2> at = toMap(object->transform().position()); at && onMap(*at)) out.push_back(*at);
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
