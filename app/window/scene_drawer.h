// SceneDrawer: the 3D greybox drawn with OpenGL 3.3 core from the engine's render models.
// Every visible MeshRenderer is drawn with its MeshFilter's primitive (a cube stands in for a
// mesh asset, a capsule for a skinned body) in its material's main colour, Lambert-lit by the
// first directional light (or a light from above and behind the camera) plus ambient; line
// renderers as camera-facing strips; the draws of command buffers attached after the opaque
// pass follow that pass. Each camera draws in depth order with its projection, culling mask
// and background. Objects sharing a mesh are drawn in one instanced call, the meshes are
// uploaded once, and per-frame storage is kept between frames.
// Needs a current GL context for its whole life.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <optional>
#include <vector>

#include "engine/math/math.h"

namespace eng {
class Camera;
class Material;
class Renderer;
enum class CameraEvent;
}

namespace window {

struct DrawStats {
    int drawCalls = 0;
    int objects = 0;
};

// What `camera` sees, as OpenGL clip space, for a picture of `pixels`.
eng::Mat4 viewProjectionOf(const eng::Camera& camera, eng::Vec2 pixels);
// Where a world point lands in the window, pixels from the top left; none behind the camera.
std::optional<eng::Vec2> projectToWindow(const eng::Camera& camera, const eng::Vec3& world, eng::Vec2 pixels);

class SceneDrawer {
public:
    SceneDrawer();
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Draws every enabled camera into the bound framebuffer of `pixels` size; with no camera
    // clears to a pale ground.
    DrawStats draw(eng::Vec2 pixels);

    static constexpr int kMeshCount = 6;  // one for each primitive type

private:
    struct Instance {
        eng::Mat4 model;
        eng::Vec4 colour;
    };
    struct LineVertex {
        eng::Vec3 position;
        eng::Vec4 colour;
    };
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
        GLsizeiptr instanceCapacity = 0;
    };
    void drawCamera(const eng::Camera& camera, eng::Vec2 pixels, bool first, DrawStats& stats);
    void collect(const eng::Camera& camera);
    void add(const eng::Renderer& renderer, const eng::Material* material);
    void collectCommands(const eng::Camera& camera, eng::CameraEvent event);
    void drawBatches(bool transparent, DrawStats& stats);
    void drawLines(const eng::Camera& camera, const eng::Mat4& viewProjection, DrawStats& stats);

    GLuint litProgram_ = 0, lineProgram_ = 0;
    GLint litViewProjection_ = -1, litLightDirection_ = -1, litLightColour_ = -1, litAmbient_ = -1;
    GLint lineViewProjection_ = -1;
    std::array<GpuMesh, kMeshCount> meshes_;
    std::array<std::vector<Instance>, kMeshCount> opaque_, transparent_;
    std::vector<LineVertex> lineVertices_;
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    GLsizeiptr lineCapacity_ = 0;
    std::vector<const eng::Camera*> cameras_;
};

}  // namespace window
