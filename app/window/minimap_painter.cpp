/*
 * Paints the minimap in layers, each over the one before: ground, box footprints, route, marker
 * dots, player arrow and border. The view's MapFrame projects world positions to map points, and a
 * local helper in paint turns those into pixels. collectFootprints must run before the boxes are
 * drawn, since it refills the list that paint walks.
 */
#include "app/window/minimap_painter.h"

#include <algorithm>
#include <optional>

#include "app/window/meshes.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "imgui.h"
#include "kits/minimap/minimap.h"

namespace window {
namespace {

constexpr eng::Color kGround{0.09f, 0.14f, 0.21f, 1};
constexpr eng::Color kEdge{0.85f, 0.9f, 1, 0.7f};
constexpr eng::Color kMarker{0.95f, 0.2f, 0.15f, 1};
constexpr eng::Color kPlayer{1, 0.85f, 0.2f, 1};
constexpr float kBoxShade = 0.6f;     // boxes darker than in the view, so the route stands out
constexpr float kSmallestBox = 0.3f;  // metres; smaller things (a gun, a flash) are clutter

// The alpha given multiplies the colour's own: the edge's 0.7 at alpha 0.5 becomes 0.35.
ImU32 colourOf(eng::Color c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

// A mesh renderer without a filter, or with a mesh name that is no primitive, counts as a box too,
// because value_or falls back to Cube.
bool isBox(const eng::Renderer& renderer) {
    if (!dynamic_cast<const eng::MeshRenderer*>(&renderer)) return false;
    const auto* filter = renderer.gameObject().getComponent<eng::MeshFilter>();
    std::optional<eng::PrimitiveType> type = filter ? primitiveNamed(filter->mesh) : std::nullopt;
    return type.value_or(eng::PrimitiveType::Cube) == eng::PrimitiveType::Cube;
}

}  // namespace

void MinimapPainter::collectFootprints(const minimap::MapFrame& frame) {
    footprints_.clear();
    for (const eng::Renderer* renderer : eng::Renderer::allVisible()) {
        if (!isBox(*renderer)) continue;
        const eng::Material* material = renderer->sharedMaterial().get();
        const eng::Color colour = material ? material->color() : eng::Color{1, 1, 1, 1};
        if (colour.a < 1) continue;  // see-through guides and effects
        const eng::Mat4 model = renderer->gameObject().transform().localToWorldMatrix();
        // Columns 0 and 2 are the box's own x and z axes in world space. The cube is 1 m wide, so
        // half a column reaches from the centre to a side.
        const eng::Vec3 x = eng::Vec3(model[0]) * 0.5f, z = eng::Vec3(model[2]) * 0.5f;
        // Either side being short is enough: a rail 5 m long and 0.2 m wide is left out.
        if (glm::length(x) * 2 < kSmallestBox || glm::length(z) * 2 < kSmallestBox) continue;
        const eng::Vec3 middle = eng::Vec3(model[3]);
        // The corners go round the outline in order; swapping two neighbours would cross the sides
        // and break the convex fill.
        const eng::Vec3 corners[4] = {middle - x - z, middle + x - z, middle + x + z, middle - x + z};
        Footprint print;
        print.top = middle.y + std::abs(model[1][1]) * 0.5f;
        print.colour = {colour.r * kBoxShade, colour.g * kBoxShade, colour.b * kBoxShade, 1};
        for (int i = 0; i < 4; ++i) print.corners[i] = frame.project(corners[i]);
        footprints_.push_back(print);
    }
    // A higher box has to paint over a lower one, as there is no depth test here.
    std::sort(footprints_.begin(), footprints_.end(), [](const Footprint& a, const Footprint& b) { return a.top < b.top; });
}

void MinimapPainter::paint(ImDrawList& list, const Rect& rect, const minimap::MinimapView& view, float alpha) {
    const ImVec2 lo{rect.min.x, rect.min.y}, hi{rect.max().x, rect.max().y};
    const eng::Vec2 middle = rect.centre();
    // Map points are fractions of the rectangle measured from its middle: in one 200 pixels wide,
    // x = 0.5 lies 100 pixels right of the middle, on the edge.
    const auto toPixel = [&](eng::Vec2 map) { return ImVec2{middle.x + map.x * rect.size.x, middle.y + map.y * rect.size.y}; };
    list.AddRectFilled(lo, hi, colourOf(kGround, alpha), 6);
    const std::optional<minimap::MapFrame> frame = view.frame();
    // Leaves before the clip rectangle is pushed, so pushes and pops stay paired.
    if (!frame) return;
    list.PushClipRect(lo, hi, true);

    collectFootprints(*frame);
    for (const Footprint& print : footprints_) {
        const ImVec2 quad[4] = {toPixel(print.corners[0]), toPixel(print.corners[1]), toPixel(print.corners[2]),
                                toPixel(print.corners[3])};
        list.AddConvexPolyFilled(quad, 4, colourOf(print.colour, alpha));
    }

    if (const eng::LineRenderer* route = view.routeLine.get(); route && route->positionCount() >= 2) {
        points_.clear();
        for (const eng::Vec3& p : route->positions()) points_.push_back(frame->project(p));
        eng::Color ink = route->startColor;
        ink.a = 1;
        const float width = std::max(rect.size.x * 0.02f, 2.0f);
        for (std::size_t i = 1; i < points_.size(); ++i)
            list.AddLine(toPixel(points_[i - 1]), toPixel(points_[i]), colourOf(ink, alpha), width);
    }

    view.markers(points_);
    const float dot = std::max(rect.size.x * 0.025f, 2.5f);
    for (eng::Vec2 at : points_) list.AddCircleFilled(toPixel(at), dot, colourOf(kMarker, alpha), 12);

    const float t = std::min(rect.size.x, rect.size.y) * 0.05f;  // the player, looking up the map
    const ImVec2 c{middle.x, middle.y};
    list.AddTriangleFilled({c.x, c.y - t * 1.4f}, {c.x + t, c.y + t}, {c.x - t, c.y + t}, colourOf(kPlayer, alpha));
    list.PopClipRect();
    // Drawn after the pop, since the clip would cut off the part of the stroke that lies outside
    // the rectangle.
    list.AddRect(lo, hi, colourOf(kEdge, alpha), 6, 0, 2);
}

}  // namespace window
