// Camera and Light models: projection settings, per-layer culling distances, command buffers
// attached at camera events, and the main camera (the first enabled camera on an active
// object tagged "MainCamera"). Headless nothing renders; a window build draws from these.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enabled_list.h"
#include "engine/core/reflection.h"
#include "engine/render/command_buffer.h"

namespace eng {

inline constexpr const char* kMainCameraTag = "MainCamera";

// Points in a camera's frame where attached command buffers run.
enum class CameraEvent {
    BeforeDepthTexture,
    AfterDepthTexture,
    BeforeForwardOpaque,
    AfterForwardOpaque,
    BeforeSkybox,
    AfterSkybox,
    BeforeForwardAlpha,
    AfterForwardAlpha,
    BeforeImageEffects,
    AfterImageEffects,
    AfterEverything,
};
const char* cameraEventName(CameraEvent event);

// A ray in world space: `direction` is unit length.
struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
};

class Camera : public Component {
public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;
    float depth = 0;  // drawing order among cameras, lowest first
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height, metres
    int cullingMask = -1;        // layers drawn, bit n for layer n
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
    // Metres per layer beyond which objects of that layer are not drawn; 0 uses the far
    // plane. Set in code (no scene field).
    std::array<float, 32> layerCullDistances{};

    // Buffers run at `event` in the order attached; attaching one twice runs it twice.
    void addCommandBuffer(CameraEvent event, CommandBuffer& buffer);
    void removeCommandBuffer(CameraEvent event, CommandBuffer& buffer);
    void removeCommandBuffers(CameraEvent event);
    void removeAllCommandBuffers();
    // The live buffers attached at `event`, in order.
    std::vector<CommandBuffer*> commandBuffers(CameraEvent event) const;
    int commandBufferCount() const;

    // The ray from this camera through a point of a screen `screenSize` pixels large (the
    // point in pixels from the bottom left), starting on the near plane. What a tap or a
    // click at that point aims at.
    Ray screenPointToRay(const Vec2& pixels, const Vec2& screenSize) const;

    // The first enabled camera, in enabling order, on an active object tagged "MainCamera";
    // null when there is none. Does not search the scene.
    static Camera* main();
    // Every enabled camera on an active object, in enabling order.
    static const std::vector<Camera*>& allCameras();

    ~Camera() override;
    static void reflect(Reflection<Camera>& r);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct Attached {
        CameraEvent event;
        Ref<CommandBuffer> buffer;
    };
    std::vector<Attached> attached_;
};

// The numbers are part of the scene format.
enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;      // metres (point and spot)
    float spotAngle = 30;  // degrees
    bool shadows = false;
    // Every enabled light on an active object, in enabling order.
    static const std::vector<Light*>& allEnabled() { return EnabledList<Light>::items(); }

    ~Light() override { EnabledList<Light>::leave(this); }
    static void reflect(Reflection<Light>& r);

protected:
    void onEnable() override { EnabledList<Light>::enter(this); }
    void onDisable() override { EnabledList<Light>::leave(this); }
};

}  // namespace eng
