// CommandBuffer: an ordered list of rendering commands that code records and a render pass
// (a window build) replays. Headless it is only the record, which tests read. Only the
// command the game records exists: draw a renderer with a material.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace eng {

enum class RenderCommandKind { DrawRenderer };

struct RenderCommand {
    RenderCommandKind kind = RenderCommandKind::DrawRenderer;
    Ref<Renderer> renderer;
    Ref<Material> material;
    int submeshIndex = 0;
    int shaderPass = -1;  // -1: every pass of the shader
};

// An Object, so cameras hold the buffers attached to them through Ref<CommandBuffer>.
class CommandBuffer final : public Object {
public:
    explicit CommandBuffer(std::string name = "Unnamed command buffer") : name(std::move(name)) {}

    std::string name;

    // Empties the record, keeping its storage: refilling each frame does not allocate once
    // the buffer has held as many commands.
    void clear() { commands_.clear(); }
    // Appends a draw of `renderer` with `material`. A missing renderer or material is logged
    // as an error naming the buffer, and nothing is recorded.
    void drawRenderer(Ref<Renderer> renderer, Ref<Material> material, int submeshIndex = 0,
                      int shaderPass = -1);

    // In recording order; valid until the buffer is next changed.
    const std::vector<RenderCommand>& commands() const { return commands_; }
    int commandCount() const { return static_cast<int>(commands_.size()); }

private:
    std::vector<RenderCommand> commands_;
};

}  // namespace eng
