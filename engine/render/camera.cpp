/*
 * Turns screen points into world rays, keeps the list of enabled cameras, and holds command
 * buffers attached to camera events. Cameras put themselves on one shared list as they are enabled
 * and take themselves off when disabled or destroyed; main() and allCameras() read that list
 * rather than the scene. Attached buffers are not owned: entries whose buffer is gone stay stored
 * but are passed over when listing and counting.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace eng {

ENGINE_COMPONENT(Camera);
ENGINE_COMPONENT(Light);

namespace {

// Cameras enter on enable and leave on disable or destruction, so the list never holds a
// camera that is gone.
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

Ray Camera::screenPointToRay(const Vec2& pixels, const Vec2& screenSize) const {
    // Each side is at least 1, so an empty screen does not divide by zero.
    const Vec2 size = glm::max(screenSize, Vec2(1));
    const float aspect = size.x / size.y;
    // -1 to 1 across the view.
    const Vec2 ndc = pixels / size * 2.0f - 1.0f;
    const Transform& t = transform();
    Ray ray;
    if (orthographic) {
        // With size 5 and aspect 2, the top right corner (1, 1) gives (10, 5, near). Rays differ
        // only in origin.
        const Vec3 offset(ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, nearClipPlane);
        ray.origin = t.position() + t.rotation() * offset;
        ray.direction = t.forward();
        return ray;
    }
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Depth is 1 here, so scaling by nearClipPlane lands exactly on the near plane. At 90 degrees
    // and aspect 2, the right edge gives (2, 0, 1), and with near 0.3 an offset of (0.6, 0, 0.3).
    const Vec3 local(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1);
    ray.origin = t.position() + t.rotation() * (local * nearClipPlane);
    ray.direction = glm::normalize(t.rotation() * local);
    return ray;
}

const char* cameraEventName(CameraEvent event) {
    switch (event) {
        case CameraEvent::BeforeDepthTexture:
            return "BeforeDepthTexture";
        case CameraEvent::AfterDepthTexture:
            return "AfterDepthTexture";
        case CameraEvent::BeforeForwardOpaque:
            return "BeforeForwardOpaque";
        case CameraEvent::AfterForwardOpaque:
            return "AfterForwardOpaque";
        case CameraEvent::BeforeSkybox:
            return "BeforeSkybox";
        case CameraEvent::AfterSkybox:
            return "AfterSkybox";
        case CameraEvent::BeforeForwardAlpha:
            return "BeforeForwardAlpha";
        case CameraEvent::AfterForwardAlpha:
            return "AfterForwardAlpha";
        case CameraEvent::BeforeImageEffects:
            return "BeforeImageEffects";
        case CameraEvent::AfterImageEffects:
            return "AfterImageEffects";
        case CameraEvent::AfterEverything:
            return "AfterEverything";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

void Camera::reflect(Reflection<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("cullingMask", &Camera::cullingMask)
        .field("backgroundColor", &Camera::backgroundColor);
}

Camera::~Camera() {
    std::erase(enabledCameras(), this);
}

void Camera::onEnable() {
    // Re-enabling appends at the end, so a camera that was first can lose its place in main().
    enabledCameras().push_back(this);
}

void Camera::onDisable() {
    std::erase(enabledCameras(), this);
}

Camera* Camera::main() {
    // The tag is compared on each call, so retagging needs no update here.
    for (Camera* c : enabledCameras()) {
        if (c->gameObject().compareTag(kMainCameraTag)) return c;
    }
    return nullptr;
}

// The live list itself: enabling or disabling a camera while looping over it invalidates the
// loop's iterators.
const std::vector<Camera*>& Camera::allCameras() {
    return enabledCameras();
}

void Camera::addCommandBuffer(CameraEvent event, CommandBuffer& buffer) {
    attached_.push_back({event, &buffer});
}

void Camera::removeCommandBuffer(CameraEvent event, CommandBuffer& buffer) {
    // Takes out every matching entry, so a buffer attached twice at this event goes completely.
    std::erase_if(attached_,
                  [&](const Attached& a) { return a.event == event && a.buffer.get() == &buffer; });
}

void Camera::removeCommandBuffers(CameraEvent event) {
    std::erase_if(attached_, [&](const Attached& a) { return a.event == event; });
}

void Camera::removeAllCommandBuffers() {
    attached_.clear();
}

std::vector<CommandBuffer*> Camera::commandBuffers(CameraEvent event) const {
    std::vector<CommandBuffer*> out;
    for (const Attached& a : attached_) {
        if (a.event == event && a.buffer) out.push_back(a.buffer.get());
    }
    return out;
}

int Camera::commandBufferCount() const {
    return static_cast<int>(
        std::count_if(attached_.begin(), attached_.end(), [](const Attached& a) { return bool(a.buffer); }));
}

void Light::reflect(Reflection<Light>& r) {
    r.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}

}  // namespace eng
