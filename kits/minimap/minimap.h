// MinimapView: the HUD navigation kit's map of what lies around a centre object (the player),
// seen from above with the centre's heading up, out to metresAcross / 2 on every side. The
// kit keeps the map's geometry: where a world point shows on it, and which tagged objects
// are on it as markers; whatever draws the HUD paints it, with the route line's points.
// Headless it is plain data.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/renderer.h"

namespace minimap {

// The map's frame at one moment: where the centre stands and which way is ahead.
struct MapFrame {
    eng::Vec3 origin{0, 0, 0};
    eng::Vec3 right{1, 0, 0};  // on the ground, unit length
    eng::Vec3 ahead{0, 0, 1};
    float metresAcross = 60;
    // As MinimapView::toMap.
    eng::Vec2 project(const eng::Vec3& world) const {
        const eng::Vec3 d = world - origin;
        return {(d.x * right.x + d.z * right.z) / metresAcross, -(d.x * ahead.x + d.z * ahead.z) / metresAcross};
    }
};

class MinimapView : public eng::Component {
public:
    eng::Ref<eng::SceneObject> centre;
    float metresAcross = 60;  // the map's side
    // A route drawn on the map (its points' x and z); may be unset.
    eng::Ref<eng::LineRenderer> routeLine;
    // Active objects with this tag are markers on the map; none when empty.
    std::string markerTag;
    // Which of them the map shows (the living, say); every one when unset. Set in code.
    std::function<bool(const eng::SceneObject&)> markerShown;

    // Where `world` shows on the map: (0, 0) its middle, ±0.5 its edges, x to the centre's
    // right and y down the map (behind the centre). Points out of range fall outside ±0.5.
    // None while there is no centre.
    std::optional<eng::Vec2> toMap(const eng::Vec3& world) const;
    // The frame toMap uses, for projecting many points at once; none without a centre.
    std::optional<MapFrame> frame() const;
    // The markers on the map, as map points; `out` is cleared first.
    void markers(std::vector<eng::Vec2>& out) const;

    static bool onMap(eng::Vec2 point) { return point.x >= -0.5f && point.x <= 0.5f && point.y >= -0.5f && point.y <= 0.5f; }

    static void reflect(eng::Reflection<MinimapView>& r);

private:
    mutable std::vector<eng::SceneObject*> tagged_;
};

}  // namespace minimap
