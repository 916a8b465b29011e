// TextureUVOffset: scrolls the main texture of its object's own material instance at a
// constant rate in game time (water, belts, screens); a paused game stops it. The offset
// grows without bound in `offset`; the material is handed only its fractional part, which
// shows the same picture and keeps its precision however long the scene runs.
#pragma once

#include "engine/core/reflection.h"
#include "engine/render/renderer.h"

namespace game {

class TextureUVOffset : public eng::Component {
public:
    eng::Vec2 scrollOfset{0, 0};  // texture widths per second at speed 1
    eng::Vec2 offset{0, 0};       // texture widths
    float speed = 1;
    eng::Ref<eng::Renderer> renderer;  // its own object's, taken on the first frame

    static void reflect(eng::Reflection<TextureUVOffset>& r);

protected:
    void start() override;
    void update() override;
};

}  // namespace game
