/*
 * Adds speed-scaled game time to an offset every frame and passes its fractional part to the
 * material. start must find a Renderer first; without one it logs an error and update does
 * nothing.
 */
#include "game/perf/texture_uv_offset.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/services/log.h"

namespace game {

void TextureUVOffset::start() {
    renderer = getComponent<eng::Renderer>();
    if (!renderer) eng::Log::error("TextureUVOffset: " + gameObject().path() + " has no Renderer to scroll");
}

void TextureUVOffset::update() {
    if (!renderer) return;
    offset += scrollOfset * speed * eng::Time::deltaTime();
    // floor rounds down, so scrolling backwards works too: -0.25 becomes 0.75, and 1.5 becomes
    // 0.5.
    const eng::Vec2 shown{offset.x - std::floor(offset.x), offset.y - std::floor(offset.y)};
    renderer->material().setMainTextureOffset(shown);
}

void TextureUVOffset::reflect(eng::Reflection<TextureUVOffset>& r) {
    r.field("scrollOfset", &TextureUVOffset::scrollOfset)
        .field("offset", &TextureUVOffset::offset)
        .field("speed", &TextureUVOffset::speed)
        .field("renderer", &TextureUVOffset::renderer);
}

ENGINE_COMPONENT(TextureUVOffset);

}  // namespace game
