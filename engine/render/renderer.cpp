/*
 * Gives renderers their materials, line renderers their points, and builds ready-made primitive
 * objects. A renderer draws with whatever its shared material reference names; asking for its own
 * material copies that source, keeps the copy in the renderer and points the reference at it,
 * until another shared material is set. Line points live in one vector that the setters, the
 * getters and the reflected scene field all work on. createPrimitive joins the parts: one string
 * names both object and mesh, and the shape picks the collider.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/services/log.h"

namespace eng {

ENGINE_COMPONENT(MeshFilter);
ENGINE_COMPONENT(MeshRenderer);
ENGINE_COMPONENT(SkinnedMeshRenderer);
ENGINE_COMPONENT(LineRenderer);

// ---- Renderer -------------------------------------------------------------------------------

void Renderer::reflect(Reflection<Renderer>& r) {
    // Only the shared reference is reflected. The privately owned instance is not a field of its
    // own.
    r.field("sharedMaterial", &Renderer::sharedMaterial_)
        .field("castShadows", &Renderer::castShadows)
        .field("receiveShadows", &Renderer::receiveShadows)
        .field("sortingOrder", &Renderer::sortingOrder);
}

// After setSharedMaterial() names another material, the old instance stays allocated but no longer
// counts as this renderer's own. The next call here copies the new material and frees the old
// instance, so references returned earlier end there.
Material& Renderer::material() {
    if (hasMaterialInstance()) return *instance_;
    const Material& source =
        sharedMaterial_ ? *sharedMaterial_ : MaterialLibrary::current().defaultMaterial();
    auto instance = std::make_unique<Material>(source);
    // The suffix is added to whatever the source is called, so copying another renderer's "Red
    // (Instance)" gives "Red (Instance) (Instance)".
    instance->name = source.name + " (Instance)";
    // The old instance (if any) goes only after the copy: it may be the source.
    instance_ = std::move(instance);
    // hasMaterialInstance() compares these two pointers. Without this line each call would make a
    // fresh copy and changes to the last one would be lost.
    sharedMaterial_ = instance_.get();
    return *instance_;
}

Material& Renderer::setMaterialCopy(const Material& source) {
    // Copies even when an instance exists already. `source` may be that very instance, so the copy
    // is finished before the assignment below destroys it.
    auto copy = std::make_unique<Material>(source);
    instance_ = std::move(copy);
    sharedMaterial_ = instance_.get();
    return *instance_;
}

void MeshFilter::reflect(Reflection<MeshFilter>& r) {
    r.field("mesh", &MeshFilter::mesh);
}

void MeshRenderer::reflect(Reflection<MeshRenderer>& r) {
    r.base<Renderer>();
}

void SkinnedMeshRenderer::reflect(Reflection<SkinnedMeshRenderer>& r) {
    r.base<Renderer>()
        .field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .field("rootBone", &SkinnedMeshRenderer::rootBone)
        .field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

// ---- LineRenderer ---------------------------------------------------------------------------

void LineRenderer::reflect(Reflection<LineRenderer>& r) {
    r.base<Renderer>()
        .field("alignment", &LineRenderer::alignment)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop)
        .field("positions", &LineRenderer::positions_);
}

void LineRenderer::setPositionCount(int count) {
    // Clamped before the cast, because a negative int turned into size_t would ask for an enormous
    // vector. Points below the new count keep their values.
    positions_.resize(static_cast<std::size_t>(std::max(count, 0)), Vec3(0));
}

void LineRenderer::setPosition(int index, const Vec3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::error(gameObject().path() + ": LineRenderer.SetPosition index " + std::to_string(index) +
                   " is out of bounds (" + std::to_string(positionCount()) + " positions)");
        return;
    }
    positions_[index] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::error(gameObject().path() + ": LineRenderer.GetPosition index " + std::to_string(index) +
                   " is out of bounds (" + std::to_string(positionCount()) + " positions)");
        return Vec3(0);
    }
    return positions_[index];
}

void LineRenderer::setPositions(std::span<const Vec3> positions) {
    positions_.assign(positions.begin(), positions.end());
}

int LineRenderer::getPositions(std::span<Vec3> out) const {
    // The smaller size bounds the copy: two points into a span of four leave its last two elements
    // untouched, and a span of one takes only the first point.
    std::size_t n = std::min(out.size(), positions_.size());
    std::copy_n(positions_.begin(), n, out.begin());
    return static_cast<int>(n);
}

// ---- Primitives -----------------------------------------------------------------------------

const char* primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
    }
    // Reached only by a value outside the enum's list, such as a stray number cast to it.
    return "Primitive";
}

namespace {

// The collider each primitive comes with, sized to its mesh: a cylinder gets a capsule;
// the plane (10 m, facing up) and the quad (1 m, facing -Z) get meshes.
void addPrimitiveCollider(SceneObject& object, PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            addSphereCollider(object, {.radius = 0.5f});
            break;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            addCapsuleCollider(object, {.radius = 0.5f, .height = 2});
            break;
        case PrimitiveType::Cube:
            addBoxCollider(object, {.size = {1, 1, 1}});
            break;
        case PrimitiveType::Plane:
            // The corner order makes it face up: the first triangle's edges (0, 0, 10) and (10, 0,
            // 10) have the cross product (0, 100, 0). Reversing the indices would turn it over.
            addMeshCollider(object, {.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                     .triangles = {0, 1, 2, 0, 2, 3}});
            break;
        case PrimitiveType::Quad:
            // Same index pattern as the plane: edges (0, 1, 0) and (1, 1, 0) give (0, 0, -1),
            // hence facing -Z.
            addMeshCollider(
                object, {.vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
                         .triangles = {0, 1, 2, 0, 2, 3}});
            break;
    }
}

}  // namespace

SceneObject& createPrimitive(PrimitiveType type) {
    SceneObject& object = SceneObject::create(primitiveName(type));
    object.addComponent<MeshFilter>().mesh = primitiveName(type);
    // Points at the library's material without copying it. Calling material() on one primitive
    // then gives that one its own copy and leaves the others as they were.
    object.addComponent<MeshRenderer>().setSharedMaterial(&MaterialLibrary::current().defaultMaterial());
    addPrimitiveCollider(object, type);
    return object;
}

}  // namespace eng
