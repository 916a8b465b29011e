// Distortion objects. A DistortionEffect takes its object's renderer out of normal drawing
// while it is enabled and registers with the process-wide DistortionManager, which fills a
// command buffer with one draw per registered object. DistortionPass is the render pass that
// asks for those draws: every frame it refills its buffer and keeps it on the main camera
// after the opaque pass, so the objects are still drawn (undistorted, until a distortion
// pass of the pipeline reads them).
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/renderer.h"

namespace game {

class DistortionEffect : public eng::Component {
public:
    // Taken when the component is enabled: its object's renderer and that renderer's
    // shared material.
    eng::Ref<eng::Renderer> Renderer;
    eng::Ref<eng::Material> Material;

    static void reflect(eng::Reflection<DistortionEffect>& r);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    bool registered_ = false;
    bool rendererWasEnabled_ = true;
};

// One per process, made on first use. Holds weak handles: an effect destroyed without being
// disabled first is skipped and dropped, never followed.
class DistortionManager {
public:
    static DistortionManager& Instance();

    // Appends, duplicates included; a null effect is ignored.
    void Register(DistortionEffect* distortionEffect);
    // Removes the first occurrence; nothing when absent.
    void Deregister(DistortionEffect* distortionEffect);
    // Appends to the buffer, in registration order, a draw of each live effect's renderer
    // with its material (default submesh, every shader pass); allocates nothing beyond the
    // commands it appends.
    void PopulateCommandBuffer(eng::CommandBuffer& commandBuffer) const;

    const std::vector<eng::Ref<DistortionEffect>>& effects() const { return _distortionEffects; }

private:
    DistortionManager() = default;
    void dropDead();

    static DistortionManager* _instance;
    std::vector<eng::Ref<DistortionEffect>> _distortionEffects;
};

// The running engine's distortion pass, made by the first registration in it.
class DistortionPass final : public eng::EngineSystem {
public:
    static constexpr eng::CameraEvent kEvent = eng::CameraEvent::AfterForwardOpaque;

    DistortionPass() = default;
    ~DistortionPass() override;

    // Refills the buffer and moves it to the main camera of this frame.
    void afterUpdate(float deltaSeconds) override;
    const eng::CommandBuffer& buffer() const { return buffer_; }

private:
    eng::CommandBuffer buffer_{"Distortion"};
    eng::Ref<eng::Camera> camera_;
};

}  // namespace game
