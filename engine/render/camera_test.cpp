#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {

TEST(CameraTest, ScreenPointsBecomeRaysThroughTheView) {
    Engine engine{{.framesPerSecond = 50}};
    Camera& camera = SceneObject::create("Camera").addComponent<Camera>();
    camera.transform().setPosition({1, 2, 3});
    camera.transform().setRotation(math::euler({0, 90, 0}));  // looking along +x
    camera.fieldOfView = 90;
    const Vec2 screen{200, 100};
    const float tanHalf = 1;  // tan(45°)
    struct Case {
        Vec2 pixels;
        Vec3 direction;  // before normalising, in world space
    } cases[] = {
        {{100, 50}, {1, 0, 0}},                // the centre looks straight ahead
        {{100, 100}, {1, tanHalf, 0}},         // the top edge: up by the half angle
        {{200, 50}, {1, 0, -2 * tanHalf}},     // the right edge: the view's right is −z
        {{0, 0}, {1, -tanHalf, 2 * tanHalf}},  // bottom left
    };
    for (const Case& c : cases) {
        const Ray ray = camera.screenPointToRay(c.pixels, screen);
        const Vec3 expected = glm::normalize(c.direction);
        EXPECT_NEAR(glm::length(ray.direction - expected), 0, 1e-4f) << c.pixels.x << "," << c.pixels.y;
        // It starts on the near plane, along its own direction from the camera.
        EXPECT_NEAR(glm::dot(ray.origin - camera.transform().position(), camera.transform().forward()),
                    camera.nearClipPlane, 1e-4f);
    }
    camera.orthographic = true;
    const Ray flat = camera.screenPointToRay({200, 100}, screen);
    EXPECT_NEAR(glm::length(flat.direction - Vec3(1, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(flat.origin.y, 2 + camera.orthographicSize, 1e-4f);
}

}  // namespace
}  // namespace eng
