/*
 * Records renderer draws as commands for later replay, turning away incomplete ones before they
 * reach the list.
 */
#include "engine/render/command_buffer.h"

#include "engine/services/log.h"

namespace eng {

void CommandBuffer::drawRenderer(Ref<Renderer> renderer, Ref<Material> material, int submeshIndex,
                                 int shaderPass) {
    if (!renderer || !material) {
        // With both missing, the message names the renderer.
        Log::error("CommandBuffer '" + name + "': DrawRenderer needs a " +
                   (renderer ? "material" : "renderer"));
        return;
    }
    commands_.push_back(
        RenderCommand{RenderCommandKind::DrawRenderer, renderer, material, submeshIndex, shaderPass});
}

}  // namespace eng
