/*
 * Moves the drawing of a renderer from the normal path into a command buffer. Enabling an effect
 * switches its renderer off and registers it with the manager; after each update the pass has the
 * manager write the draws afresh and keeps the buffer on the current main camera. The manager
 * outlives any one engine while a pass belongs to its engine, so effects are held by weak handles.
 */
#include "game/perf/distortion_effect.h"

#include <algorithm>

#include "engine/services/log.h"

namespace game {

// ---- DistortionEffect ---------------------------------------------------------------------

void DistortionEffect::onEnable() {
    Renderer = getComponent<eng::Renderer>();
    if (!Renderer) {
        eng::Log::error("DistortionEffect: " + gameObject().path() + " has no Renderer to draw as a distortion");
        return;
    }
    // Read before the renderer is switched off, so that onDisable can give back a renderer that
    // was already hidden as hidden.
    rendererWasEnabled_ = Renderer->enabled();
    Renderer->setEnabled(false);
    Material = Renderer->sharedMaterial();
    DistortionManager::Instance().Register(this);
    registered_ = true;
    // Asking for the system is what creates the pass, so an engine without effects carries none.
    eng::Engine::current().system<DistortionPass>();
}

void DistortionEffect::onDisable() {
    // An effect that found no renderer never registered and has nothing to undo.
    if (!registered_) return;
    registered_ = false;
    DistortionManager::Instance().Deregister(this);
    if (Renderer) Renderer->setEnabled(rendererWasEnabled_);
}

void DistortionEffect::reflect(eng::Reflection<DistortionEffect>& r) {
    r.field("Renderer", &DistortionEffect::Renderer).field("Material", &DistortionEffect::Material);
}

ENGINE_COMPONENT(DistortionEffect);

// ---- DistortionManager --------------------------------------------------------------------

DistortionManager* DistortionManager::_instance = nullptr;

DistortionManager& DistortionManager::Instance() {
    // Kept for the rest of the run, as the effects of any later engine register with it.
    if (!_instance) _instance = new DistortionManager();
    return *_instance;
}

void DistortionManager::dropDead() {
    std::erase_if(_distortionEffects, [](const eng::Ref<DistortionEffect>& effect) { return !effect; });
}

void DistortionManager::Register(DistortionEffect* distortionEffect) {
    if (!distortionEffect) return;
    dropDead();
    _distortionEffects.emplace_back(distortionEffect);
}

void DistortionManager::Deregister(DistortionEffect* distortionEffect) {
    dropDead();
    // Only the first match goes, so an effect registered twice is still drawn once.
    auto found = std::find(_distortionEffects.begin(), _distortionEffects.end(), distortionEffect);
    if (found != _distortionEffects.end()) _distortionEffects.erase(found);
}

void DistortionManager::PopulateCommandBuffer(eng::CommandBuffer& commandBuffer) const {
    for (const eng::Ref<DistortionEffect>& effect : _distortionEffects) {
        // This method is const and cannot drop dead entries; they are passed over until the next
        // Register or Deregister.
        if (!effect || !effect->Renderer) continue;
        // A renderer without a material draws with the default one, as normal drawing would.
        eng::Ref<eng::Material> material = effect->Material;
        if (!material) material = &eng::MaterialLibrary::current().defaultMaterial();
        commandBuffer.drawRenderer(effect->Renderer, material);
    }
}

// ---- DistortionPass -----------------------------------------------------------------------

DistortionPass::~DistortionPass() {
    // The camera refers to this very buffer, so it must let go before the buffer is destroyed.
    if (camera_) camera_->removeCommandBuffer(kEvent, buffer_);
}

void DistortionPass::afterUpdate(float /*deltaSeconds*/) {
    // Without clearing, each frame's draws would pile up on those of the frame before.
    buffer_.clear();
    DistortionManager::Instance().PopulateCommandBuffer(buffer_);
    eng::Camera* main = eng::Camera::main();
    // The camera sees the refilled buffer without being told, so only a change of camera needs
    // more work.
    if (camera_.get() == main) return;
    if (camera_) camera_->removeCommandBuffer(kEvent, buffer_);
    camera_ = main;
    if (main) main->addCommandBuffer(kEvent, buffer_);
}

}  // namespace game
