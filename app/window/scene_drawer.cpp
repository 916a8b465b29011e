/*
 * Draws the scene with OpenGL, one camera after another. The constructor builds the shader
 * programs, a GPU mesh for each primitive and the line buffer. For each camera, draw has the
 * renderers sorted into batches by mesh and by opacity, then issues one instanced call for each
 * batch that is not empty; lines follow as triangles built on the CPU. The batches and line
 * vertices are members refilled for every camera, so a camera must be finished before the next
 * begins. Construction, drawing and destruction need the OpenGL context to be current.
 */
#include "app/window/scene_drawer.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/meshes.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"

namespace window {
namespace {

using eng::Mat4;
using eng::Vec3;
using eng::Vec4;

constexpr eng::Color kNoCameraGround{0.80f, 0.84f, 0.90f, 1};
// Light that reaches a face even when it is turned away from the directional light: a white one
// then shows as 0.35, 0.35, 0.38.
constexpr Vec3 kAmbient{0.35f, 0.35f, 0.38f};
// Without a directional light, light falls from above, a little from the left and behind the viewer.
constexpr Vec3 kDefaultLightDirection{0.3f, -0.8f, 0.5f};

// A mat4 attribute takes four locations, here 2 to 5, which is why the colour sits at 6. The
// attribute setup in the constructor must use the same numbers.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColour;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColour;
void main() {
    vNormal = mat3(aModel) * aNormal;
    vColour = aColour;
    gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0);
}
)";

// The light direction is the way the light travels, so it is negated to point back at the light.
// It must arrive with length 1, as only the normal is normalised here. With ambient 0.35, white
// light and a diffuse term of 0.6, a channel of 0.5 becomes 0.5 * 0.95 = 0.475.
const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColour;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 fragColour;
void main() {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColour = vec4(vColour.rgb * (uAmbient + uLightColour * diffuse), vColour.a);
}
)";

// There is no model matrix because drawLines has already put its vertices in world space.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// A failed compile is logged and the shader's name is returned all the same, so the caller gets no
// other sign of it.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        eng::Log::error(std::string("SceneDrawer: a shader did not compile: ") + log);
    }
    return shader;
}

GLuint link(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here and goes when the program
    // does, so the destructor deletes just the programs.
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

Vec4 toVec4(const eng::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Gives the index into both the GPU meshes and the batches. Skinned renderers are drawn as
// capsules, and a mesh that is no primitive as a cube.
int meshIndexOf(const eng::Renderer& renderer) {
    if (dynamic_cast<const eng::SkinnedMeshRenderer*>(&renderer))
        return static_cast<int>(eng::PrimitiveType::Capsule);
    const auto* filter = renderer.gameObject().getComponent<eng::MeshFilter>();
    std::optional<eng::PrimitiveType> type = filter ? primitiveNamed(filter->mesh) : std::nullopt;
    return static_cast<int>(type.value_or(eng::PrimitiveType::Cube));
}

}  // namespace

namespace {

// The engine looks down +Z with Y up; OpenGL's eye looks down -Z, hence the mirror in Z.
Mat4 viewOf(const eng::Camera& camera) {
    const eng::Transform& t = camera.transform();
    // Uses position and rotation but no scale, so a scaled camera object does not stretch the
    // view.
    Mat4 cameraToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 projectionOf(const eng::Camera& camera, float aspect) {
    if (camera.orthographic) {
        // The orthographic size is half the height seen: size 5 at aspect 2 shows 20 by 10 metres.
        float h = camera.orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, camera.nearClipPlane, camera.farClipPlane);
    }
    return glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane, camera.farClipPlane);
}

}  // namespace

Mat4 viewProjectionOf(const eng::Camera& camera, eng::Vec2 pixels) {
    // The lower bound of 1 keeps a window of zero height from dividing by zero.
    return projectionOf(camera, pixels.x / std::max(pixels.y, 1.0f)) * viewOf(camera);
}

std::optional<eng::Vec2> projectToWindow(const eng::Camera& camera, const Vec3& world, eng::Vec2 pixels) {
    Vec4 clip = viewProjectionOf(camera, pixels) * Vec4(world, 1);
    // In a perspective view, w is zero or less for a point level with the eye or behind it;
    // dividing by it would fail or put the point mirrored on the screen.
    if (clip.w <= 0) return std::nullopt;
    eng::Vec2 ndc = eng::Vec2(clip) / clip.w;
    // Maps -1 to 1 onto pixels and turns y over, as window rows count downward: (0.5, 0.5) in 800
    // by 600 gives (600, 150). The result is not clipped, so a point beside the view lands outside
    // the window.
    return eng::Vec2((ndc.x * 0.5f + 0.5f) * pixels.x, (0.5f - ndc.y * 0.5f) * pixels.y);
}

SceneDrawer::SceneDrawer() {
    litProgram_ = link(kLitVertex, kLitFragment);
    litViewProjection_ = glGetUniformLocation(litProgram_, "uViewProjection");
    litLightDirection_ = glGetUniformLocation(litProgram_, "uLightDirection");
    litLightColour_ = glGetUniformLocation(litProgram_, "uLightColour");
    litAmbient_ = glGetUniformLocation(litProgram_, "uAmbient");
    lineProgram_ = link(kLineVertex, kLineFragment);
    lineViewProjection_ = glGetUniformLocation(lineProgram_, "uViewProjection");

    // The loop number is cast to PrimitiveType, the same numbering meshIndexOf returns, so the
    // enum's values must run from 0 without gaps up to kMeshCount.
    for (int m = 0; m < kMeshCount; ++m) {
        MeshData data = primitiveMesh(static_cast<eng::PrimitiveType>(m));
        GpuMesh& gpu = meshes_[m];
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &gpu.indices);
        // This binding is stored in the vertex array, so drawBatches gets the indices by binding
        // the array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        gpu.indexCount = GLsizei(data.indices.size());
        glGenBuffers(1, &gpu.instances);
        // Attribute pointers keep the buffer that is bound when they are set, so the instance
        // buffer must be bound before the calls below. It has no storage yet; drawBatches
        // allocates it on first use.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
        for (int column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(2 + column);
            // A matrix attribute is described one column at a time: column 2 goes to location 4,
            // 32 bytes into the model matrix.
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(Vec4) * column));
            // A divisor of 1 moves on once per instance, so all vertices of one object share its
            // matrix; the colour below works the same way.
            glVertexAttribDivisor(2 + column, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, colour)));
        glVertexAttribDivisor(6, 1);
    }

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, colour)));
    glBindVertexArray(0);
}

SceneDrawer::~SceneDrawer() {
    for (GpuMesh& gpu : meshes_) {
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
        glDeleteBuffers(1, &gpu.instances);
        glDeleteVertexArrays(1, &gpu.vao);
    }
    glDeleteBuffers(1, &lineBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(lineProgram_);
}

DrawStats SceneDrawer::draw(eng::Vec2 pixels) {
    DrawStats stats;
    glViewport(0, 0, GLsizei(pixels.x), GLsizei(pixels.y));
    cameras_.assign(eng::Camera::allCameras().begin(), eng::Camera::allCameras().end());
    // Cameras with a higher depth draw later and so on top. The stable sort keeps cameras of equal
    // depth in the order they were listed.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const eng::Camera* a, const eng::Camera* b) { return a->depth < b->depth; });
    if (cameras_.empty()) {
        // Menus with no camera: a pale ground, on which the menus' dark default text reads.
        glClearColor(kNoCameraGround.r, kNoCameraGround.g, kNoCameraGround.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return stats;
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Meshes wind counter-clockwise about their normals; the view's mirror turns that clockwise.
    glFrontFace(GL_CW);
    for (std::size_t i = 0; i < cameras_.size(); ++i) drawCamera(*cameras_[i], pixels, i == 0, stats);
    // Whatever draws next in this context finds culling, depth testing and blending switched off.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return stats;
}

// The order of the passes matters: opaque batches, opaque command draws, see-through batches, then
// lines. The blend and depth-write state set between them is what the later passes rely on.
void SceneDrawer::drawCamera(const eng::Camera& camera, eng::Vec2 pixels, bool first, DrawStats& stats) {
    if (first) {
        const eng::Color& b = camera.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Keeps the picture of the earlier cameras but forgets their depths, so nothing they drew
        // can hide what this camera draws.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Mat4 viewProjection = viewProjectionOf(camera, pixels);
    // Must come before collectCommands, because it empties the see-through batches that commands
    // add to.
    collect(camera);

    Vec3 direction = glm::normalize(kDefaultLightDirection);
    Vec3 colour{1, 1, 1};
    // The first enabled directional light replaces the default direction and white colour; further
    // ones have no effect.
    for (const eng::Light* light : eng::Light::allEnabled()) {
        if (light->type != eng::LightType::Directional) continue;
        direction = light->transform().forward();
        colour = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        break;
    }
    glUseProgram(litProgram_);
    glUniformMatrix4fv(litViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(litLightDirection_, 1, glm::value_ptr(direction));
    glUniform3fv(litLightColour_, 1, glm::value_ptr(colour));
    glUniform3fv(litAmbient_, 1, glm::value_ptr(kAmbient));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawBatches(false, stats);
    // Command buffers attached after the opaque pass (the distortion objects') draw here.
    collectCommands(camera, eng::CameraEvent::AfterForwardOpaque);
    drawBatches(false, stats);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through things are still tested against the opaque depths but write none, so one of them
    // cannot block another drawn after it. At alpha 0.25 a pixel takes a quarter of the new colour
    // and three quarters of what was there.
    glDepthMask(GL_FALSE);
    drawBatches(true, stats);
    drawLines(camera, viewProjection, stats);
    // glClear leaves the depth buffer untouched while depth writes are off, so the next camera's
    // clear depends on this line.
    glDepthMask(GL_TRUE);
}

void SceneDrawer::collect(const eng::Camera& camera) {
    for (auto& batch : opaque_) batch.clear();
    for (auto& batch : transparent_) batch.clear();
    const Vec3 eye = camera.transform().position();
    for (const eng::Renderer* renderer : eng::Renderer::allVisible()) {
        // Lines have no mesh to batch; drawLines walks the same list for them.
        if (dynamic_cast<const eng::LineRenderer*>(renderer)) continue;
        const eng::SceneObject& object = renderer->gameObject();
        const int layer = object.layer();
        // The mask holds one bit per layer: layer 3 is drawn when bit value 8 is set.
        if (!(camera.cullingMask & (1 << layer))) continue;
        const Vec3 position = object.transform().position();
        // A limit of 0 means no limit. The distance is taken to the object's position and not its
        // nearest side, so with a limit of 50 a wide object centred 60 m away is dropped whole.
        if (float limit = camera.layerCullDistances[std::size_t(layer)]; limit > 0 && glm::distance(eye, position) > limit)
            continue;
        add(*renderer, renderer->sharedMaterial().get());
    }
}

// Alpha below 1 makes a draw see-through; without a material it is opaque white. The matrix and
// colour are copied into the batch, ready to upload as they are.
void SceneDrawer::add(const eng::Renderer& renderer, const eng::Material* material) {
    const eng::Color c = material ? material->color() : eng::Color{1, 1, 1, 1};
    auto& batches = c.a < 1 ? transparent_ : opaque_;
    batches[std::size_t(meshIndexOf(renderer))].push_back(
        {renderer.gameObject().transform().localToWorldMatrix(), toVec4(c)});
}

// A command draws its renderer whether or not the renderer is enabled, as long as its object
// is active; opaque draws replace the opaque batches just drawn, see-through ones join the
// see-through batches still to come.
void SceneDrawer::collectCommands(const eng::Camera& camera, eng::CameraEvent event) {
    for (auto& batch : opaque_) batch.clear();
    for (const eng::CommandBuffer* buffer : camera.commandBuffers(event)) {
        for (const eng::RenderCommand& command : buffer->commands()) {
            const eng::Renderer* renderer = command.renderer.get();
            // The renderer may be gone by now, so null is skipped. Unlike in collect, neither the
            // culling mask nor the layer distances are checked for a command.
            if (!renderer || !renderer->gameObject().activeInHierarchy()) continue;
            add(*renderer, command.material.get());
        }
    }
}

void SceneDrawer::drawBatches(bool transparent, DrawStats& stats) {
    auto& batches = transparent ? transparent_ : opaque_;
    for (int m = 0; m < kMeshCount; ++m) {
        const std::vector<Instance>& batch = batches[std::size_t(m)];
        if (batch.empty()) continue;
        GpuMesh& gpu = meshes_[std::size_t(m)];
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
        const auto bytes = GLsizeiptr(batch.size() * sizeof(Instance));
        // Storage grows to the larger of the need and twice the old size, so a slowly growing
        // batch seldom reallocates: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000
        // gives 5000.
        if (bytes > gpu.instanceCapacity) {
            gpu.instanceCapacity = std::max(bytes, gpu.instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, gpu.instanceCapacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch.data());
        // With an index buffer bound, the null pointer is an offset of zero into it.
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(batch.size()));
        ++stats.drawCalls;
        // Counts instances drawn, so an object seen by two cameras adds two.
        stats.objects += int(batch.size());
    }
}

// Turns each line segment into a flat quad in world space and draws all lines of the camera in one
// call. It sets neither blending nor depth writes and uses what drawCamera left on.
void SceneDrawer::drawLines(const eng::Camera& camera, const Mat4& viewProjection, DrawStats& stats) {
    lineVertices_.clear();
    const Vec3 eye = camera.transform().position();
    for (const eng::Renderer* renderer : eng::Renderer::allVisible()) {
        const auto* line = dynamic_cast<const eng::LineRenderer*>(renderer);
        if (!line || line->positionCount() < 2) continue;
        if (!(camera.cullingMask & (1 << line->gameObject().layer()))) continue;
        const Mat4 toWorld = line->useWorldSpace ? Mat4(1) : line->transform().localToWorldMatrix();
        // A flat line lies square to its transform's forward axis; any other turns its width
        // toward the eye, segment by segment.
        const bool flat = line->alignment == eng::LineAlignment::TransformZ;
        const Vec3 facing = line->transform().forward();
        const std::vector<Vec3>& points = line->positions();
        // A loop has one more segment, from the last point back to the first through the modulo
        // below: 4 points give 4 segments instead of 3. The check for two points above keeps n - 1
        // from being zero.
        const std::size_t n = points.size(), segments = line->loop ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            // Width and colour advance by segment number, not by length: with 4 segments the
            // second runs from 0.25 to 0.5 however long it is.
            float t0 = float(i) / float(segments), t1 = float(i + 1) / float(segments);
            Vec3 a = Vec3(toWorld * Vec4(points[i], 1)), b = Vec3(toWorld * Vec4(points[(i + 1) % n], 1));
            Vec3 across = glm::cross(b - a, flat ? facing : eye - a);
            // Two equal points, or a segment aimed straight along the facing direction, give no
            // sideways direction, and normalising it would divide by zero.
            if (glm::length(across) < 1e-6f) continue;
            across = glm::normalize(across);
            // Half the width goes to each side of the line, so a width of 0.2 moves each edge 0.1
            // from the middle.
            auto width = [&](float t) { return glm::mix(line->startWidth, line->endWidth, t) * 0.5f; };
            auto colour = [&](float t) { return glm::mix(toVec4(line->startColor), toVec4(line->endColor), t); };
            LineVertex a0{a - across * width(t0), colour(t0)}, a1{a + across * width(t0), colour(t0)};
            LineVertex b0{b - across * width(t1), colour(t1)}, b1{b + across * width(t1), colour(t1)};
            // Two triangles share the diagonal from a0 to b1, which makes six vertices a segment.
            lineVertices_.insert(lineVertices_.end(), {a0, a1, b1, a0, b1, b0});
        }
    }
    // Returns before culling is switched off, so the state needs no restoring on this path.
    if (lineVertices_.empty()) return;
    glDisable(GL_CULL_FACE);  // a strip shows both faces
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(lineViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    const auto bytes = GLsizeiptr(lineVertices_.size() * sizeof(LineVertex));
    if (bytes > lineCapacity_) {
        lineCapacity_ = std::max(bytes, lineCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, lineCapacity_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, lineVertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(lineVertices_.size()));
    ++stats.drawCalls;
    // draw enables culling once for all cameras, so it must be back on for the next camera's
    // meshes.
    glEnable(GL_CULL_FACE);
}

}  // namespace window
