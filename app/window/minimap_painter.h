// MinimapPainter: draws the HUD's map (minimap::MinimapView) in its rectangle: the level's
// boxes seen from above, lower ones first, the route in its line's colour, the markers as red
// dots and the player as an arrow in the middle pointing ahead. Keeps its buffers between
// frames. Needs an ImGui frame.
#pragma once

#include <vector>

#include "app/window/ui_layout.h"
#include "engine/math/math.h"

struct ImDrawList;

namespace minimap {
class MinimapView;
struct MapFrame;
}

namespace window {

class MinimapPainter {
public:
    void paint(ImDrawList& list, const Rect& rect, const minimap::MinimapView& view, float alpha);

private:
    struct Footprint {
        eng::Vec2 corners[4];  // map points
        float top;             // world height of the box's top, for the drawing order
        eng::Color colour;
    };
    void collectFootprints(const minimap::MapFrame& frame);

    std::vector<Footprint> footprints_;
    std::vector<eng::Vec2> points_;
};

}  // namespace window
